// Feeds arbitrary bytes to the resource reader of the resource tool, as a
// damaged or hostile executable would: the place of the section, the
// section itself, and the ELF section lookup. Whatever it accepts is
// written again and must read back the same.
#include "resource_file.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

static bool same(const std::vector<resource>& a, const std::vector<resource>& b)
{
	if (a.size() != b.size())
		return false;
	for (size_t i = 0; i < a.size(); i++)
		if (a[i].type != b[i].type || a[i].id != b[i].id ||
		    a[i].name != b[i].name || a[i].data != b[i].data)
			return false;
	return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	std::string file(reinterpret_cast<const char*>(data), size);
	std::string error;
	std::string content;
	read_elf_section(file, ".text", &content, &error);

	resource_place place;
	if (!find_resource_place(file, &place, &error))
		return 0;
	if (place.elf && place.start < place.elf_end)
		abort();
	std::vector<resource> resources;
	if (!read_resource_section(file, place.start, place.little, &resources,
	                           &error))
		return 0;

	// Written again in the same byte order, the section reads back whole.
	std::string section = build_resource_section(resources, place.little);
	std::string rebuilt =
	    file.substr(0, place.start < file.size() ? place.start : file.size());
	rebuilt.resize(place.start, '\0');
	rebuilt += section;
	std::vector<resource> again;
	if (!read_resource_section(rebuilt, place.start, place.little, &again,
	                           &error))
		abort();
	if (!same(resources, again))
		abort();
	return 0;
}
