// Where brush content lives: a library is a folder inside the brushes
// folder, a category a folder inside it, a variant a set of files of one
// base name in its category folder. The layout exists under the
// application's content root (shipped, read-only) and under the user's
// (additions, changed copies, caches).
//
// Every name becomes one path part. A name that is empty where a folder is
// meant, ".", "..", or that holds "/" or NUL would leave its folder: the
// builders refuse it (false, the output emptied), so no caller ever
// reads or writes outside the brushes folders. Main thread only.
#pragma once

#include "ZkCore/TZkStringUTF8.h"

// The folder name of the open library; empty until one is opened.
extern TZkStringUTF8 brush_library_name;

// 0 selects the application's content, any other value the user's.
typedef int ContentDomain;
constexpr ContentDomain kApplicationContent = 0;
constexpr ContentDomain kUserContent = 3;

// Whether a name can be one part of a brush path.
bool is_safe_brush_path_part(const TZkStringUTF8& name);

bool compute_brushes_path(TZkStringUTF8& out, ContentDomain domain);
bool compute_library_path(const TZkStringUTF8& library, TZkStringUTF8& out, ContentDomain domain);
bool compute_library_category_path(const TZkStringUTF8& library, const TZkStringUTF8& category,
                                   TZkStringUTF8& out, ContentDomain domain);
bool compute_base_variant_path(const TZkStringUTF8& category, const TZkStringUTF8& variant,
                               TZkStringUTF8& out, ContentDomain domain);
bool compute_base_metadata_path(const TZkStringUTF8& category, const TZkStringUTF8& variant,
                                TZkStringUTF8& out, ContentDomain domain);
bool compute_library_variant_nib_path(const TZkStringUTF8& library, const TZkStringUTF8& category,
                                      const TZkStringUTF8& variant, TZkStringUTF8& out, ContentDomain domain);
bool compute_library_variant_stroke_path(const TZkStringUTF8& library, const TZkStringUTF8& category,
                                         const TZkStringUTF8& variant, TZkStringUTF8& out,
                                         ContentDomain domain);
bool compute_cached_variant_path(const TZkStringUTF8& category, const TZkStringUTF8& variant,
                                 TZkStringUTF8& out);
bool compute_cached_metadata_path(const TZkStringUTF8& category, const TZkStringUTF8& variant,
                                  TZkStringUTF8& out);
bool compute_base_header_path(const TZkStringUTF8& category, const TZkStringUTF8& variant,
                              TZkStringUTF8& out);
bool compute_pre_built_brush_file_path(TZkStringUTF8& out);

// The user's icon of a category of the current library, beside its
// folder; the user's icon of a variant of the selected category (an empty
// category part when none is selected). Empty for a name that cannot be a
// path part.
TZkStringUTF8 GetCategoryUserIconPath(const TZkStringUTF8& category);
TZkStringUTF8 GetVariantUserIconPath(const TZkStringUTF8& variant);

// The first existing of the cache copy, the user's file and the
// application's file of the current library; with an empty name the
// category-level file beside the category folder. The output holds the
// last candidate built.
bool compute_existing_brush_file_path(const TZkStringUTF8& category, const TZkStringUTF8& name,
                                      const TZkStringUTF8& extension, TZkStringUTF8& out);

// Whether the variant's settings file exists, the user's or the
// application's. category and variant are Pascal strings.
bool test_variant_exists(const TZkStringUTF8& library, const unsigned char* category,
                         const unsigned char* variant);

// "Sample.lib" gives "Sample Brushes"; a name without extension stays; the
// result is cut to 63 UTF-16 units.
void convert_library_file_name_to_directory_name(const TZkStringUTF8& fileName, TZkStringUTF8& out);

// Folder tests.
bool HasVariant(const TZkStringUTF8& folder);
bool HasCategories(const TZkStringUTF8& libraryFolder, TZkStringUTF8& firstCategory);
bool CreateUserCategoryFolders(const TZkStringUTF8& applicationLibrary, const TZkStringUTF8& userLibrary);
bool FilterUserCategoriesOnly(const std::wstring& category);
