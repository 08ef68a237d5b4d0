// What the grid settings ask of the document windows (whether one is
// current, redrawing the front view, showing or hiding the grid over every
// open document), and the canvas's snapping to the grid.
#pragma once

// Installs the grid's display entries (start-up).
void InstallGridDisplay();
