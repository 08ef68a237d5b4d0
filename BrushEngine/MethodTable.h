// The choice of procedures by brush method. So far: the parts of the
// choice that need no store, tile or vector procedure of their own.
#pragma once

// Recomputes the current-procedure state and the variant's "wet" flag from
// the current variant. The store, tile and vector procedures keep what they
// hold until their methods' procedures are installed here.
void set_pen_type();
