// Start-up of the temporal buddy: the private layer it paints into, its
// removal, its merge set-up and the move of the stroke's undo from the
// buddy to the target. An entry a part has installed already is kept.
#pragma once

void InstallTemporalBuddyHost();
