// Class-list catalogue and the exported function names of a library file.
#include "MFC/ZKClassRegistry.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

void assemble_registered_class_catalogue(CRuntimeClass* first, AB_UM<CRuntimeClass*, CRuntimeClass*>& catalogue) {
  catalogue.SetSize(0, 30);
  for (CRuntimeClass* record = first; record != nullptr; record = record->m_pNextClass) {
    if (record->m_lpszClassName == nullptr || record->m_lpszClassName[0] == '\0') break;
    catalogue.Add(record);
  }
}

namespace {

// A read-only mapping of a whole file.
class MappedFile {
 public:
  explicit MappedFile(const char* name) {
    const int fd = name != nullptr ? ::open(name, O_RDONLY | O_CLOEXEC) : -1;
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
      void* p = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (p != MAP_FAILED) {
        data_ = static_cast<const unsigned char*>(p);
        size_ = static_cast<std::size_t>(st.st_size);
      }
    }
    ::close(fd);
  }
  ~MappedFile() {
    if (data_ != nullptr) ::munmap(const_cast<unsigned char*>(data_), size_);
  }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // The n bytes at offset, or null when they are not all in the file.
  const unsigned char* at(std::size_t offset, std::size_t n) const {
    if (data_ == nullptr || offset > size_ || n > size_ - offset) return nullptr;
    return data_ + offset;
  }

 private:
  const unsigned char* data_ = nullptr;
  std::size_t size_ = 0;
};

bool is_exported_function(const Elf64_Sym& s) {
  const unsigned bind = ELF64_ST_BIND(s.st_info);
  return ELF64_ST_TYPE(s.st_info) == STT_FUNC && s.st_shndx != SHN_UNDEF &&
         (bind == STB_GLOBAL || bind == STB_WEAK) && ELF64_ST_VISIBILITY(s.st_other) == STV_DEFAULT;
}

}  // namespace

void ListDLLFunctions(const char* file_name, AO_UM<CString, CString&>& names) {
  names.RemoveAll();
  const MappedFile file(file_name);
  const auto* header = reinterpret_cast<const Elf64_Ehdr*>(file.at(0, sizeof(Elf64_Ehdr)));
  if (header == nullptr || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 ||
      header->e_ident[EI_CLASS] != ELFCLASS64 || header->e_shentsize != sizeof(Elf64_Shdr))
    return;
  const auto* sections =
      reinterpret_cast<const Elf64_Shdr*>(file.at(header->e_shoff, std::size_t(header->e_shnum) * sizeof(Elf64_Shdr)));
  if (sections == nullptr) return;
  for (int i = 0; i < header->e_shnum; ++i) {
    const Elf64_Shdr& symtab = sections[i];
    if (symtab.sh_type != SHT_DYNSYM || symtab.sh_entsize != sizeof(Elf64_Sym) || symtab.sh_link >= header->e_shnum)
      continue;
    const Elf64_Shdr& strtab = sections[symtab.sh_link];
    const auto* symbols = reinterpret_cast<const Elf64_Sym*>(file.at(symtab.sh_offset, symtab.sh_size));
    const auto* strings = reinterpret_cast<const char*>(file.at(strtab.sh_offset, strtab.sh_size));
    if (symbols == nullptr || strings == nullptr) return;
    const std::size_t count = symtab.sh_size / sizeof(Elf64_Sym);
    for (std::size_t k = 0; k < count; ++k) {
      const Elf64_Sym& s = symbols[k];
      if (!is_exported_function(s) || s.st_name >= strtab.sh_size) continue;
      const char* name = strings + s.st_name;
      const std::size_t length = ::strnlen(name, strtab.sh_size - s.st_name);
      if (length == 0 || length == strtab.sh_size - s.st_name) continue;
      CString text(name, static_cast<int>(length));
      names.AddC(text);
    }
    return;
  }
}
