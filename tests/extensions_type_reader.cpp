// The file managers' shared reader of a file's type, on real files with
// real extended attributes: what each kind of value shows as.
#include <glib.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "scratch.h"
#include "type_reader.h"
#include "visible_text_cases.h"

namespace
{

// Each test gives a scratch file real user.BEOS:TYPE or user.mime_type attributes, calls the
// reader and compares the text that comes back. The blocking form goes through shown(), and the
// last test drives the asynchronous form with a GLib main loop. BEOS:TYPE wins over mime_type
// whenever it is present, even when empty, and bytes that are not printable text come back as
// visible escapes.
class TypeReader : public ScratchTest
{
protected:
	// Copies the text so the g_free() stays here. The reader must answer a failure with an empty
	// string, not NULL, because a std::string cannot be built from NULL.
	std::string shown(const std::string& file)
	{
		char* text = typeclip_read_type(file.c_str());
		std::string result = text;
		g_free(text);
		return result;
	}
};

// Built by count, since a std::string made from the literal "\0" would be empty. Appending it
// stores the terminator too: "image/png" + kNul is 10 bytes.
const std::string kNul(1, '\0');

TEST_F(TypeReader, ShowsTheTypeAsTheLayerReadsIt)
{
	struct kind {
		const char* name;
		const char* type;   // user.BEOS:TYPE, or NULL for none
		const char* mirror; // user.mime_type, or NULL for none
		std::string shown;
	};
	const std::string big(1000, 'x');
	const kind kinds[] = {
	    // A text type is the mirror alone; the mirror comes first.
	    {"typed", NULL, "image/png", "image/png"},
	    {"both", "image/png", "text/plain", "text/plain"},
	    {"raw type only", "image/png", NULL, "image/png"},
	    {"untyped", NULL, NULL, ""},
	    {"larger than one read", NULL, big.c_str(), big},
	    {"larger, raw", big.c_str(), NULL, big},
	    {"UTF-8", NULL, "text/x-\xc3\xa9t\xc3\xa9", "text/x-\xc3\xa9t\xc3\xa9"},
	    {"a terminal escape", "text/\x1b[31mred", NULL, "text/\\x1b[31mred"},
	};
	for (const kind& k : kinds) {
		std::string file = make_file(k.name);
		if (k.type != NULL)
			set_xattr(file, "user.BEOS:TYPE", k.type + kNul);
		if (k.mirror != NULL)
			set_xattr(file, "user.mime_type", k.mirror);
		EXPECT_EQ(shown(file), k.shown) << k.name;
	}
}

// Shown by the rule the host follows, tested by the same table: through
// the reader, from either attribute, and through the function itself.
TEST_F(TypeReader, ShowsEachTypeByTheHostsRule)
{
	std::string file = make_file("typed");
	for (const visible_text_case& c : visible_text_cases()) {
		SCOPED_TRACE(c.shown);
		char* direct = typeclip_visible_type(c.text.data(), c.text.size());
		EXPECT_EQ(direct, c.shown);
		g_free(direct);
		set_xattr(file, "user.mime_type", c.text);
		EXPECT_EQ(shown(file), c.shown);
		removexattr(file.c_str(), "user.mime_type");
		set_xattr(file, "user.BEOS:TYPE", c.text + kNul);
		EXPECT_EQ(shown(file), c.shown);
		removexattr(file.c_str(), "user.BEOS:TYPE");
	}
}

TEST_F(TypeReader, StopsAtTheFirstNulAndTakesAValueWithoutOne)
{
	std::string file = make_file("after NUL");
	set_xattr(file, "user.BEOS:TYPE", "image/png" + kNul + "left over");
	EXPECT_EQ(shown(file), "image/png");
	set_xattr(file, "user.BEOS:TYPE", "image/png");
	EXPECT_EQ(shown(file), "image/png");
	// An empty type is a type: the platform's attribute is not looked at,
	// and it shows as such, apart from no type at all.
	set_xattr(file, "user.mime_type", "");
	EXPECT_EQ(shown(file), "(empty type)");
	set_xattr(file, "user.mime_type", "text/plain" + kNul + "left over");
	EXPECT_EQ(shown(file), "text/plain");
}

// With user.mime_type off (BE_MIME_TYPE_XATTR=0, or its older name
// BE_MIME_TYPE_MIRROR=0, in the file manager's environment) the tools keep
// the type in user.BEOS:TYPE alone, and so the reader reads that alone.
TEST_F(TypeReader, WithTheMimeTypeAttributeOffReadsThePlatformsAlone)
{
	std::string both = make_file("both");
	set_xattr(both, "user.BEOS:TYPE", "image/png" + kNul);
	set_xattr(both, "user.mime_type", "text/plain");
	std::string mirrorOnly = make_file("mirror only");
	set_xattr(mirrorOnly, "user.mime_type", "text/plain");
	struct setting {
		const char* xattr;  // BE_MIME_TYPE_XATTR, or NULL for unset
		const char* mirror; // BE_MIME_TYPE_MIRROR, or NULL for unset
		bool on;
	};
	const setting settings[] = {
	    {NULL, NULL, true}, {"0", NULL, false}, {NULL, "0", false},
	    {"1", "0", true},   {"", "0", false},   {"0", "1", false},
	};
	for (const setting& s : settings) {
		SCOPED_TRACE(std::string(s.xattr ? s.xattr : "unset") + " " +
		             (s.mirror ? s.mirror : "unset"));
		unsetenv("BE_MIME_TYPE_XATTR");
		unsetenv("BE_MIME_TYPE_MIRROR");
		if (s.xattr != NULL)
			setenv("BE_MIME_TYPE_XATTR", s.xattr, 1);
		if (s.mirror != NULL)
			setenv("BE_MIME_TYPE_MIRROR", s.mirror, 1);
		EXPECT_EQ(shown(both), s.on ? "text/plain" : "image/png");
		EXPECT_EQ(shown(mirrorOnly), s.on ? "text/plain" : "");
	}
	unsetenv("BE_MIME_TYPE_XATTR");
	unsetenv("BE_MIME_TYPE_MIRROR");
}

// Another program rewrites the type while a window reads it: a value that
// flips between 0 and 300 bytes, past the first read's 256, between the
// reader's calls. Each read gives one whole value or the other, and never
// reads past its buffer (the sanitized build checks every byte). The reads
// go on until the writer has flipped the value a thousand times: a write
// of the larger value may take a file system far longer than a read.
TEST_F(TypeReader, AValueChangingBetweenTwoCallsIsReadWhole)
{
	const std::string large(300, 'x');
	for (const char* name : {"user.mime_type", "user.BEOS:TYPE"}) {
		SCOPED_TRACE(name);
		std::string file = make_file(std::string("flipping ") + name);
		const std::string value =
		    strcmp(name, "user.BEOS:TYPE") == 0 ? large + kNul : large;
		const std::string empty =
		    strcmp(name, "user.BEOS:TYPE") == 0 ? kNul : "";
		set_xattr(file, name, empty);
		std::atomic<bool> done{false};
		std::atomic<long> flips{0};
		std::thread writer([&]() {
			for (bool big = true; !done; big = !big) {
				const std::string& next = big ? value : empty;
				if (setxattr(file.c_str(), name, next.data(), next.size(), 0) ==
				    0)
					flips++;
			}
		});
		long larges = 0, empties = 0, others = 0;
		for (long reads = 0;
		     (reads < 20000 || flips < 1000) && reads < 10000000; reads++) {
			std::string seen = shown(file);
			(seen == large            ? larges
			 : seen == "(empty type)" ? empties
			                          : others)++;
		}
		done = true;
		writer.join();
		EXPECT_EQ(others, 0);
		EXPECT_GT(larges, 0);
		EXPECT_GT(empties, 0);
		EXPECT_GE(flips, 1000);
	}
}

TEST_F(TypeReader, FollowsLinksAsThePasteDoes)
{
	std::string file = make_file("target");
	set_xattr(file, "user.mime_type", "image/png");
	ASSERT_EQ(symlink(file.c_str(), path("link").c_str()), 0);
	EXPECT_EQ(shown(path("link")), "image/png");
}

TEST_F(TypeReader, AFileThatCannotBeReadShowsNothing)
{
	EXPECT_EQ(shown(path("missing")), "");
	EXPECT_EQ(shown(path("missing/below")), "");
	// A folder the reader may not enter, read by an unprivileged user.
	if (geteuid() != 0)
		GTEST_SKIP() << "switching to another user takes root";
	std::string folder = make_folder("closed");
	std::string file = make_file("closed/file");
	set_xattr(file, "user.BEOS:TYPE", "image/png" + kNul);
	// Mode 0700 on a folder of root's keeps uid 65534 from reaching the file inside.
	ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
	// The ids are dropped in a child, so the test itself stays root for the final read.
	pid_t child = fork();
	if (child == 0) {
		// The group goes first, because after setuid() the process may no longer change it. Exit 2
		// means the switch failed, 1 that a type was shown.
		if (setgid(65534) != 0 || setuid(65534) != 0)
			_exit(2);
		_exit(shown(file).empty() ? 0 : 1);
	}
	int status = -1;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
	// Shows that the child's empty answer came from its lack of access, not from a missing
	// attribute.
	EXPECT_EQ(shown(file), "image/png");
}

TEST_F(TypeReader, ReadsInTheBackgroundAndAnswersOnTheCallersContext)
{
	std::string file = make_file("typed");
	set_xattr(file, "user.BEOS:TYPE", "image/png" + kNul);
	GFile* location = g_file_new_for_path(file.c_str());
	GMainLoop* loop = g_main_loop_new(NULL, FALSE);
	// Lives on the stack, which holds because g_main_loop_run() returns only after the callback
	// has quit the loop.
	struct outcome {
		GMainLoop* loop;
		char* type;
		GThread* caller;
		bool onCaller;
	} result = {loop, NULL, g_thread_self(), false};
	typeclip_read_type_async(
	    location, NULL,
	    [](GObject*, GAsyncResult* done, gpointer data) {
		    outcome* out = static_cast<outcome*>(data);
		    out->type = typeclip_read_type_finish(done, NULL);
		    out->onCaller = g_thread_self() == out->caller;
		    g_main_loop_quit(out->loop);
	    },
	    &result);
	g_main_loop_run(loop);
	ASSERT_NE(result.type, nullptr);
	EXPECT_STREQ(result.type, "image/png");
	EXPECT_TRUE(result.onCaller) << "the result comes back on the caller's "
	                                "main context";
	g_free(result.type);

	// Cancelled before it ends: no type comes back.
	GCancellable* cancellable = g_cancellable_new();
	result.type = NULL;
	typeclip_read_type_async(
	    location, cancellable,
	    [](GObject*, GAsyncResult* done, gpointer data) {
		    outcome* out = static_cast<outcome*>(data);
		    out->type = typeclip_read_type_finish(done, NULL);
		    g_main_loop_quit(out->loop);
	    },
	    &result);
	// Cancelling before the loop runs means the callback has not been delivered yet. It must still
	// arrive, or the loop would never quit.
	g_cancellable_cancel(cancellable);
	g_main_loop_run(loop);
	EXPECT_EQ(result.type, nullptr);
	g_object_unref(cancellable);
	g_main_loop_unref(loop);
	g_object_unref(location);
}

} // namespace
