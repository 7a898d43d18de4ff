#include "cli/picture_module.h"

#include <dlfcn.h>
#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "base/quoted.h"

namespace pelmora {

namespace {

// The folder of the running program, or empty when the system does not say.
std::filesystem::path ProgramFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : program.parent_path();
}

// Why file cannot be a whole shared library of this machine, or empty when it may be one. The
// loader maps a library's segments from the file, and a segment that reaches past the file's end
// (a module cut short by a failed copy, say) kills the process with SIGBUS when it is touched:
// so every loaded segment and the program headers must lie within the file. A file that is no
// ELF file at all is left to the loader, which refuses it with its own message.
std::string DamagedLibrary(const std::string& file) {
  struct stat info {};
  if (stat(file.c_str(), &info) != 0) return std::string();  // the loader says why
  if (!S_ISREG(info.st_mode)) return "it is not a regular file";
  const auto size = static_cast<uint64_t>(info.st_size);
  std::ifstream in(file, std::ios::binary);
  Elf64_Ehdr header{};
  if (!in.read(reinterpret_cast<char*>(&header), sizeof header) ||
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) {
    return std::string();
  }
  const uint64_t tableEnd = header.e_phoff + uint64_t{header.e_phnum} * header.e_phentsize;
  if (header.e_phentsize != sizeof(Elf64_Phdr) || tableEnd > size) {
    return "it is cut short (" + std::to_string(size) + " bytes, its program headers end at " +
           std::to_string(tableEnd) + ")";
  }
  std::vector<Elf64_Phdr> segments(header.e_phnum);
  in.seekg(static_cast<std::streamoff>(header.e_phoff));
  if (!in.read(reinterpret_cast<char*>(segments.data()),
               static_cast<std::streamsize>(segments.size() * sizeof(Elf64_Phdr)))) {
    return "its program headers cannot be read";
  }
  for (const Elf64_Phdr& segment : segments) {
    if (segment.p_type == PT_LOAD && segment.p_offset + segment.p_filesz > size) {
      return "it is cut short (" + std::to_string(size) + " bytes, a segment ends at " +
             std::to_string(segment.p_offset + segment.p_filesz) + ")";
    }
  }
  return std::string();
}

}  // namespace

std::vector<std::string> PngModuleCandidates() {
  const std::filesystem::path folder = ProgramFolder();
  if (folder.empty()) return {};
  return {(folder / kPngModuleFile).string(),
          (folder / PELMORA_PNG_MODULE_FROM_PROGRAM / kPngModuleFile).lexically_normal().string()};
}

std::unique_ptr<PngPicture> MakePngPicture(const std::string& moduleFile, int32_t width,
                                           int32_t height, std::string* reason) {
  std::string file = moduleFile;
  if (file.empty()) {
    const std::vector<std::string> candidates = PngModuleCandidates();
    for (const std::string& candidate : candidates) {
      if (access(candidate.c_str(), F_OK) == 0) {
        file = candidate;
        break;
      }
    }
    if (file.empty()) {
      *reason = std::string("PNG pictures are drawn by the module ") + kPngModuleFile +
                ", which is not installed with this pelmora-gen (looked for";
      for (const std::string& candidate : candidates)
        reason->append(" ").append(QuoteName(candidate));
      *reason += "); an .svg picture needs no module";
      return nullptr;
    }
  }
  if (const std::string damage = DamagedLibrary(file); !damage.empty()) {
    *reason = "the PNG module " + QuoteName(file) + " cannot be loaded: " + damage;
    return nullptr;
  }
  // Never closed: Qt, once loaded, stays for the life of the process.
  void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* error = dlerror();
    *reason = "the PNG module " + QuoteName(file) + " cannot be loaded: " +
              (error != nullptr ? EscapeText(error) : std::string("no reason given"));
    return nullptr;
  }
  auto* make = reinterpret_cast<MakePngPictureFunction*>(dlsym(module, kPngModuleEntry));
  if (make == nullptr) {
    *reason = "the PNG module " + QuoteName(file) +
              " is not the one of this pelmora-gen (it has no " + kPngModuleEntry + ")";
    return nullptr;
  }
  return std::unique_ptr<PngPicture>(make(width, height, reason));
}

}  // namespace pelmora
