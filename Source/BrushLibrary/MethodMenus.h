// The brush method as the user picks it: a category (cover, build-up,
// eraser, ...) and a sub-category within it, the tables between that pair
// and a variant's method number, and applying the pair to bdef. Methods 1
// to 45 are built in, 100 and up belong to plug-in brushes. Main thread
// only.
#pragma once

#include <cstdint>

// Update ids of the two choices.
constexpr short kBrushMethodUpdate = 53;
constexpr short kBrushSubmethodUpdate = 85;

// The category of plug-in methods (method = 100 + sub-category), and the
// category of a method found in no table.
constexpr short kPluginMethodsCategory = 9;
constexpr short kUnknownMethodCategory = 10;

int16_t get_methods_subcategory();
void set_methods_subcategory(int16_t subcategory);

// Store the choice and publish it.
void set_brush_method(short category);
void set_brush_submethod(short subcategory);

// The category and sub-category that show a method. A mask method shows
// as its cover counterpart; a method in no table gives category 10,
// sub-category 2.
void type_to_method_indexes(short method, short& category, short& subcategory);

// The method a choice stands for; current when the choice names none (a
// category above 9 or a sub-category past its table).
short method_of_choice(short category, short subcategory, short current);

// Applies the current choice to bdef, chooses the engine's procedures and
// records the method unless a stroke preview is being drawn.
void methods_respond_proc();
// The controls that depend on the method: the wet group, the grain controls
// and the nozzle rank inversions, enabled as the current variant needs them.
void method_controls_enable();
// A new category: its first sub-category, then as above.
void methods_respond_proc_2();
// Re-derives both choices from bdef's method after the variant changed.
void inval_method_popup();
// Publishes both choices and enables their controls when bdef uses
// methods.
void method_popups_enable();

// Records a method change into the script being recorded; installed by
// the script tokens, none until then.
extern void (*record_method_change)(short method);
