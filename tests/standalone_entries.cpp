// One file, two entries: run as a program a deliverable enters main, loaded
// as an add-on image it builds its globals and main never runs. Checked on
// the probe deliverable of the tests and on the three real ones.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>

#include <filesystem>
#include <string>

#include "process.h"
#include "scratch.h"

namespace fs = std::filesystem;

namespace
{

std::string probe_path()
{
	return std::string(TYPECLIP_TEST_DIR) + "/standalone_probe";
}

// What the ELF headers of a file say about how it can be started.
struct elf_facts {
	uint16_t type = 0;
	uint64_t entry = 0;
	std::string interp;   // PT_INTERP, without its NUL
	uint64_t flags_1 = 0; // DT_FLAGS_1
	bool has_dynamic = false;
};

elf_facts facts_of(const std::string& file)
{
	elf_facts facts;
	if (file.size() < sizeof(Elf64_Ehdr))
		return facts;
	Elf64_Ehdr eh;
	memcpy(&eh, file.data(), sizeof eh);
	facts.type = eh.e_type;
	facts.entry = eh.e_entry;
	for (int i = 0; i < eh.e_phnum; i++) {
		Elf64_Phdr ph;
		memcpy(&ph, file.data() + eh.e_phoff + i * eh.e_phentsize, sizeof ph);
		if (ph.p_type == PT_INTERP)
			facts.interp =
			    std::string(file.data() + ph.p_offset,
			                strnlen(file.data() + ph.p_offset, ph.p_filesz));
		if (ph.p_type == PT_DYNAMIC) {
			facts.has_dynamic = true;
			for (uint64_t at = ph.p_offset;
			     at + sizeof(Elf64_Dyn) <= ph.p_offset + ph.p_filesz;
			     at += sizeof(Elf64_Dyn)) {
				Elf64_Dyn dyn;
				memcpy(&dyn, file.data() + at, sizeof dyn);
				if (dyn.d_tag == DT_FLAGS_1)
					facts.flags_1 = dyn.d_un.d_val;
			}
		}
	}
	return facts;
}

class Entries : public ScratchTest
{
protected:
	std::string log()
	{
		return read_file(path("log"));
	}
	process_options options()
	{
		process_options o;
		o.env = {"PROBE_LOG=" + path("log"),
		         std::string("LD_LIBRARY_PATH=") + TYPECLIP_LIB_DIR};
		return o;
	}
};

} // namespace

// The deliverables are shared objects with an interpreter and an entry:
// the C library loads no file flagged as a position-independent
// executable, the kernel starts none without an entry.
TEST(EntriesElf, EachDeliverableIsALoadableProgram)
{
	elf_facts self = facts_of(read_file("/proc/self/exe"));
	ASSERT_FALSE(self.interp.empty());
	for (std::string file : {probe_path(), bin_path("Harrowin"),
	                         bin_path("Lodestrel"), bin_path("Quennick")}) {
		SCOPED_TRACE(file);
		elf_facts facts = facts_of(read_file(file));
		EXPECT_EQ(facts.type, ET_DYN);
		EXPECT_NE(facts.entry, 0u);
		EXPECT_EQ(facts.interp, self.interp);
		EXPECT_TRUE(facts.has_dynamic);
		EXPECT_EQ(facts.flags_1 & DF_1_PIE, 0u);
	}
}

// Run as a program: the globals are built before main and torn down after
// it, in reverse; main's result is the exit status.
TEST_F(Entries, RunAsAProgramEntersMain)
{
	std::string file = path("probe");
	fs::copy_file(probe_path(), file);
	process_result r = run_process({file, "one", "two"}, options());
	EXPECT_EQ(r.status, 7);
	EXPECT_EQ(r.err, "");
	EXPECT_EQ(log(), "ctor first\nctor second\nmain one two\n"
	                 "dtor second\ndtor first\n");
}

// Loaded as a library in this very process: the globals are built by the
// loading, the exported entry is called, main never runs, and unloading
// tears the globals down.
TEST_F(Entries, LoadedAsAnImageNeverEntersMain)
{
	std::string file = path("probe");
	fs::copy_file(probe_path(), file);
	setenv("PROBE_LOG", path("log").c_str(), 1);
	void* image = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
	ASSERT_NE(image, nullptr) << dlerror();
	EXPECT_EQ(log(), "ctor first\nctor second\n");
	auto entry = reinterpret_cast<int (*)(int)>(dlsym(image, "probe_entry"));
	ASSERT_NE(entry, nullptr);
	EXPECT_EQ(entry(41), 42);
	EXPECT_EQ(dlclose(image), 0);
	unsetenv("PROBE_LOG");
	EXPECT_EQ(log(), "ctor first\nctor second\nprobe_entry 41\n"
	                 "dtor second\ndtor first\n");
}

// Both entries again on one file after it has been moved into another
// folder (and runs from there without its build folder's rpath).
TEST_F(Entries, BothEntriesAfterAMove)
{
	std::string first = path("probe");
	fs::copy_file(probe_path(), first);
	make_folder("elsewhere/deeper");
	std::string moved = path("elsewhere/deeper/probe");
	fs::rename(first, moved);

	process_result r = run_process({moved}, options());
	EXPECT_EQ(r.status, 7);
	setenv("PROBE_LOG", path("log").c_str(), 1);
	void* image = dlopen(moved.c_str(), RTLD_NOW | RTLD_LOCAL);
	ASSERT_NE(image, nullptr) << dlerror();
	EXPECT_EQ(dlclose(image), 0);
	unsetenv("PROBE_LOG");
	EXPECT_EQ(log(), "ctor first\nctor second\nmain\ndtor second\ndtor first\n"
	                 "ctor first\nctor second\ndtor second\ndtor first\n");
}
