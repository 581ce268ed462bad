// Resources in the platform's attached-resource format: the section that
// follows the ELF image of an executable (or stands in a plain resource
// file), read and written as a whole.
#ifndef TYPECLIP_RESOURCE_FILE_H
#define TYPECLIP_RESOURCE_FILE_H

#include <cstdint>
#include <string>
#include <vector>

struct resource {
	uint32_t type; // four-character type code
	int32_t id;
	std::string name; // without its NUL; empty for no name
	std::string data;
};

// Where the resource section of a file starts and in which byte order.
struct resource_place {
	uint64_t start = 0;   // section start R (for ELF: E rounded up)
	uint64_t elf_end = 0; // end of the ELF image E (ELF only)
	bool little = true;
	bool elf = false;
};

// Find the place of the resource section of the file bytes: after the ELF
// image (ELF32 and ELF64, either byte order), at 4 in an x86 resource file,
// at 0x28 in a PPC one. False with a reason for anything else.
bool find_resource_place(const std::string& file, resource_place* place,
                         std::string* error);

// The section for resources, laid out as the platform's writer does: data
// packed in order, one info block per run of one type.
std::string build_resource_section(const std::vector<resource>& resources,
                                   bool little);

// Read the section that starts at offset start of file. A file whose
// section start lies at or past its end has no resources. False with a
// reason for a damaged section.
bool read_resource_section(const std::string& file, uint64_t start, bool little,
                           std::vector<resource>* resources,
                           std::string* error);

// The platform's checksum: 4-byte groups read big-endian (a short tail as
// one big-endian number), summed modulo 2^32.
uint32_t resource_checksum(const char* data, size_t size);

// The content of the ELF section named name, or false with a reason.
bool read_elf_section(const std::string& file, const std::string& name,
                      std::string* content, std::string* error);

#endif
