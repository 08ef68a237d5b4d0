#include "BrushPaths.h"

#include "CurrentBrush.h"

#include "Source/Workspace/ContentsManager.h"

#include <filesystem>
#include <system_error>

TZkStringUTF8 brush_library_name;

namespace
{
namespace fs = std::filesystem;
using Halvane::Tavrin::ContentsManager;

TZkStringUTF8 BrushesFolderName()
{
    TZkStringUTF8 name = ContentsManager::GetDefaultFileName(ContentsManager::kBrushesFolder, 0);
    if (name.IsEmpty())
        name = "Brushes";
    return name;
}

// root, BRUSHES, "/"
void Brushes(TZkStringUTF8& out, ContentDomain domain)
{
    out = ContentsManager::GetContentRoot(domain == 0 ? 0 : 3);
    out += BrushesFolderName();
    out += '/';
}

// Appends the parts as folders; false, with out emptied, at a part that
// cannot be one.
bool Folders(TZkStringUTF8& out, std::initializer_list<const TZkStringUTF8*> parts)
{
    for (const TZkStringUTF8* part : parts)
    {
        if (!is_safe_brush_path_part(*part))
        {
            out.Empty();
            return false;
        }
        out += *part;
        out += '/';
    }
    return true;
}

bool File(TZkStringUTF8& out, const char* prefix, const TZkStringUTF8& name, const char* extension)
{
    TZkStringUTF8 whole(prefix);
    whole += name;
    if (!is_safe_brush_path_part(whole))
    {
        out.Empty();
        return false;
    }
    out += whole;
    out += extension;
    return true;
}

bool Exists(const TZkStringUTF8& path)
{
    std::error_code e;
    return fs::exists(fs::path(path.GetFileSystemUTF8()), e);
}

bool IsFolder(const TZkStringUTF8& path)
{
    std::error_code e;
    return fs::is_directory(fs::path(path.GetFileSystemUTF8()), e);
}

bool VariantFile(const TZkStringUTF8& library, const TZkStringUTF8& category, const TZkStringUTF8& variant,
                 ContentDomain domain, TZkStringUTF8& out, const char* extension)
{
    Brushes(out, domain);
    return Folders(out, {&library, &category}) && File(out, "", variant, extension);
}
} // namespace

bool is_safe_brush_path_part(const TZkStringUTF8& name)
{
    const unsigned long n = name.Length();
    if (n == 0)
        return false;
    if (name == TZkStringUTF8(".") || name == TZkStringUTF8(".."))
        return false;
    for (unsigned long i = 0; i < n; ++i)
    {
        const unsigned short c = name.GetChar(i);
        if (c == '/' || c == 0)
            return false;
    }
    return true;
}

bool compute_brushes_path(TZkStringUTF8& out, ContentDomain domain)
{
    Brushes(out, domain);
    return true;
}

bool compute_library_path(const TZkStringUTF8& library, TZkStringUTF8& out, ContentDomain domain)
{
    Brushes(out, domain);
    return Folders(out, {&library});
}

bool compute_library_category_path(const TZkStringUTF8& library, const TZkStringUTF8& category,
                                   TZkStringUTF8& out, ContentDomain domain)
{
    Brushes(out, domain);
    return Folders(out, {&library, &category});
}

bool compute_base_variant_path(const TZkStringUTF8& category, const TZkStringUTF8& variant,
                               TZkStringUTF8& out, ContentDomain domain)
{
    return VariantFile(brush_library_name, category, variant, domain, out, ".xml");
}

bool compute_base_metadata_path(const TZkStringUTF8& category, const TZkStringUTF8& variant,
                                TZkStringUTF8& out, ContentDomain domain)
{
    return VariantFile(brush_library_name, category, variant, domain, out, ".txt");
}

bool compute_library_variant_nib_path(const TZkStringUTF8& library, const TZkStringUTF8& category,
                                      const TZkStringUTF8& variant, TZkStringUTF8& out, ContentDomain domain)
{
    return VariantFile(library, category, variant, domain, out, ".nib");
}

bool compute_library_variant_stroke_path(const TZkStringUTF8& library, const TZkStringUTF8& category,
                                         const TZkStringUTF8& variant, TZkStringUTF8& out,
                                         ContentDomain domain)
{
    return VariantFile(library, category, variant, domain, out, ".stk");
}

bool compute_cached_variant_path(const TZkStringUTF8& category, const TZkStringUTF8& variant,
                                 TZkStringUTF8& out)
{
    Brushes(out, kUserContent);
    return Folders(out, {&brush_library_name, &category}) && File(out, "c_", variant, ".xml");
}

bool compute_cached_metadata_path(const TZkStringUTF8& category, const TZkStringUTF8& variant,
                                  TZkStringUTF8& out)
{
    Brushes(out, kUserContent);
    return Folders(out, {&brush_library_name, &category}) && File(out, "c_", variant, ".txt");
}

bool compute_base_header_path(const TZkStringUTF8& category, const TZkStringUTF8& variant, TZkStringUTF8& out)
{
    return VariantFile(brush_library_name, category, variant, kUserContent, out, ".header");
}

bool compute_pre_built_brush_file_path(TZkStringUTF8& out)
{
    Brushes(out, kUserContent);
    out += "Pre-Built Brush File";
    return true;
}

TZkStringUTF8 GetCategoryUserIconPath(const TZkStringUTF8& category)
{
    TZkStringUTF8 out;
    Brushes(out, kUserContent);
    if (!Folders(out, {&brush_library_name}) || !File(out, "", category, ".jpg"))
        return TZkStringUTF8();
    return out;
}

TZkStringUTF8 GetVariantUserIconPath(const TZkStringUTF8& variant)
{
    TZkStringUTF8 out;
    Brushes(out, kUserContent);
    if (!Folders(out, {&brush_library_name}))
        return TZkStringUTF8();
    // No selected category leaves its part empty: "//" names no folder
    // outside the library.
    if (!current_brush_category.IsEmpty() && !Folders(out, {&current_brush_category}))
        return TZkStringUTF8();
    if (current_brush_category.IsEmpty())
        out += '/';
    if (!File(out, "", variant, ".nib"))
        return TZkStringUTF8();
    return out;
}

bool compute_existing_brush_file_path(const TZkStringUTF8& category, const TZkStringUTF8& name,
                                      const TZkStringUTF8& extension, TZkStringUTF8& out)
{
    const bool categoryLevel = name.IsEmpty();
    // The extension is a file-name part of its own: no separator in it.
    if (!categoryLevel && !is_safe_brush_path_part(name + extension))
    {
        out.Empty();
        return false;
    }
    const char* prefixes[] = {"c_", "", ""};
    const ContentDomain domains[] = {kUserContent, kUserContent, kApplicationContent};
    for (int i = 0; i < 3; ++i)
    {
        Brushes(out, domains[i]);
        if (!Folders(out, {&brush_library_name, &category}))
            return false;
        if (categoryLevel)
            out.TrimSeparators(); // the file beside the category folder
        TZkStringUTF8 tail(prefixes[i]);
        tail += name;
        tail += extension;
        if (!tail.IsEmpty() && !is_safe_brush_path_part(categoryLevel ? TZkStringUTF8("x") + tail : tail))
        {
            out.Empty();
            return false;
        }
        out += tail;
        if (Exists(out))
            return true;
    }
    return false;
}

bool test_variant_exists(const TZkStringUTF8& library, const unsigned char* category,
                         const unsigned char* variant)
{
    const TZkStringUTF8 c(category), v(variant);
    TZkStringUTF8 path;
    for (ContentDomain domain : {kUserContent, kApplicationContent})
        if (VariantFile(library, c, v, domain, path, ".xml") && Exists(path))
            return true;
    return false;
}

void convert_library_file_name_to_directory_name(const TZkStringUTF8& fileName, TZkStringUTF8& out)
{
    out = fileName;
    out.RemoveExtension();
    if (out != fileName)
        out += " Brushes";
    if (out.Length() > 63)
        out.SetLength(63);
}

bool HasVariant(const TZkStringUTF8& folder)
{
    std::error_code e;
    for (fs::directory_iterator it(fs::path(folder.GetFileSystemUTF8()), e), end; !e && it != end;
         it.increment(e))
    {
        if (it->is_directory(e))
            continue;
        const std::string name = it->path().filename().string();
        if (it->path().extension() != ".xml")
            continue;
        if (name.rfind("c_", 0) == 0 || name == "CategoryData.xml")
            continue;
        return true;
    }
    return false;
}

bool HasCategories(const TZkStringUTF8& libraryFolder, TZkStringUTF8& firstCategory)
{
    std::error_code e;
    for (fs::directory_iterator it(fs::path(libraryFolder.GetFileSystemUTF8()), e), end; !e && it != end;
         it.increment(e))
    {
        if (!it->is_directory(e) || it->path().filename() == ".svn")
            continue;
        TZkStringUTF8 folder;
        folder.FromUTF8(it->path().string().c_str());
        if (folder.Length() == 0 || folder.GetChar(folder.Length() - 1) != '/')
            folder += '/';
        if (HasVariant(folder))
        {
            firstCategory = folder;
            return true;
        }
    }
    return false;
}

bool CreateUserCategoryFolders(const TZkStringUTF8& applicationLibrary, const TZkStringUTF8& userLibrary)
{
    bool all = true;
    std::error_code e;
    const fs::path user(userLibrary.GetFileSystemUTF8());
    for (fs::directory_iterator it(fs::path(applicationLibrary.GetFileSystemUTF8()), e), end; !e && it != end;
         it.increment(e))
    {
        if (!it->is_directory(e))
            continue;
        std::error_code made;
        const fs::path target = user / it->path().filename();
        if (!fs::is_directory(target, made))
        {
            fs::create_directories(target, made);
            if (made)
                all = false;
        }
    }
    return all;
}

bool FilterUserCategoriesOnly(const std::wstring& category)
{
    const TZkStringUTF8 c(category);
    TZkStringUTF8 application, user;
    if (!compute_library_category_path(brush_library_name, c, application, kApplicationContent) ||
        !compute_library_category_path(brush_library_name, c, user, kUserContent))
        return false;
    return !IsFolder(application) && IsFolder(user);
}
