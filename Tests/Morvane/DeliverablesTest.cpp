// Every deliverable sits in the program folder and links exactly the libraries of the
// system that the architecture allows (plug-ins are loaded by name, never linked).
#include <gtest/gtest.h>

#include <elf.h>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// DT_NEEDED entries of a 64-bit ELF file.
std::set<std::string> needed_libraries(const std::string& path)
{
    // A file that can't be opened leaves the image empty, so the size check below returns an empty
    // set instead of an error.
    std::ifstream in(path, std::ios::binary);
    std::vector<char> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<std::string> needed;
    if (image.size() < sizeof(Elf64_Ehdr))
        return needed;
    const auto* eh = reinterpret_cast<const Elf64_Ehdr*>(image.data());
    // The section headers are reached by their file offset, as the image is the raw file and not a
    // loaded one.
    const auto* sh = reinterpret_cast<const Elf64_Shdr*>(image.data() + eh->e_shoff);
    for (int i = 0; i < eh->e_shnum; ++i) {
        if (sh[i].sh_type != SHT_DYNAMIC)
            continue;
        // For a dynamic section, sh_link is the index of its string table; the d_val of a
        // DT_NEEDED entry is an offset into that table.
        const char* strtab = image.data() + sh[sh[i].sh_link].sh_offset;
        const auto* dyn = reinterpret_cast<const Elf64_Dyn*>(image.data() + sh[i].sh_offset);
        for (size_t k = 0; k < sh[i].sh_size / sizeof(Elf64_Dyn) && dyn[k].d_tag != DT_NULL; ++k)
            if (dyn[k].d_tag == DT_NEEDED)
                needed.insert(strtab + dyn[k].d_un.d_val);
    }
    return needed;
}

// Only the system's own libraries (lib*64.so) are compared.
std::set<std::string> own_links(const std::string& file)
{
    std::set<std::string> own;
    // The prefix and the ending come off by length: "libZKFEModel64.so" has 17 characters, so 11
    // are taken from position 3, giving "ZKFEModel64".
    for (const auto& lib : needed_libraries(std::string(ZK_BIN_DIR) + "/" + file))
        if (lib.rfind("libZK", 0) == 0)
            own.insert(lib.substr(3, lib.size() - 6));
    return own;
}

struct Deliverable {
    const char* file;
    std::set<std::string> links;
};

// These two sets must stay above the table: objects in one file are initialised in order, and the
// table copies them.
const std::set<std::string> core = {"ZKUtils_MFC64", "ZKFEModel64", "ZKRealMatrix64"};
const std::set<std::string> element_plugin = {"ZKUtils_MFC64", "ZKFEModel64", "ZKStructures64", "ZKRealMatrix64"};

// An empty set means that the library may link none of the system's own libraries.
const std::vector<Deliverable> deliverables = {
    {"libZKUtils_MFC64.so", {}},
    {"libZKRealMatrix64.so", {"ZKUtils_MFC64"}},
    {"libZKFEModel64.so", {"ZKUtils_MFC64", "ZKRealMatrix64"}},
    {"libZKStructures64.so", core},
    {"libZKMaterials_Basic64.so", element_plugin},
    {"libZKElements_2D_Basic64.so", element_plugin},
    {"libZKElements_3D_Basic64.so",
     {"ZKUtils_MFC64", "ZKFEModel64", "ZKStructures64", "ZKRealMatrix64", "ZKElements_2D_Basic64"}},
    {"libZKElements_3D_Extended64.so", element_plugin},
    {"libZKElements_2D_Extended64.so", element_plugin},
    {"libZKFEModelGenerate64.so", core},
    {"libZKStructuresGenerate64.so", {"ZKUtils_MFC64", "ZKFEModel64", "ZKFEModelGenerate64", "ZKRealMatrix64"}},
    {"libZKMaterials_Extended_A64.so", {"ZKUtils_MFC64", "ZKFEModel64", "ZKRealMatrix64", "ZKMaterials_Basic64"}},
    {"libZKMaterials_Verezudaru464.so",
     {"ZKUtils_MFC64", "ZKFEModel64", "ZKRealMatrix64", "ZKMaterials_Basic64", "ZKMaterials_Extended_A64"}},
    {"Morvane", {"ZKUtils_MFC64", "ZKFEModel64", "ZKStructures64", "ZKRealMatrix64"}},
};

TEST(Deliverables, LinkExactlyTheAllowedLibraries)
{
    for (const auto& d : deliverables) {
        SCOPED_TRACE(d.file);
        // The probe has to come first: a missing file yields an empty set, which would equal the
        // entry of libZKUtils_MFC64.so.
        std::ifstream probe(std::string(ZK_BIN_DIR) + "/" + d.file);
        ASSERT_TRUE(probe.good()) << "missing from the program folder";
        // The sets must be equal, so a link too many fails just like one that is missing.
        EXPECT_EQ(own_links(d.file), d.links);
    }
}

} // namespace
