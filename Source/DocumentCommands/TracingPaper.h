// Tracing paper: the current document's clone source shown under it.
#pragma once

// Switches tracing paper of the current document; with explicit_on false it
// flips it. False, with nothing changed, when tracing paper cannot be used
// with the current clone source.
bool toggle_tracing_paper(bool explicit_on, bool on);
// The current document uses its embedded clone source and shows it.
bool is_tracing_paper_on();
// Hands the switch to the Clone Source panel and the clone-source
// operations (start-up).
void install_tracing_paper_services();
