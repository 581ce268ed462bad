// The file managers' shared reader of a file's type, on real files with
// real extended attributes: what each kind of value shows as.
#include <glib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "scratch.h"
#include "type_reader.h"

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
	// Has to outlive kinds, whose row keeps only big.c_str().
	const std::string big(1000, 'x');
	// Valid UTF-8 letters pass unchanged, but the C1 control U+009B is valid UTF-8 as well and is
	// still escaped, byte by byte, as \xc2\x9b.
	const kind kinds[] = {
	    {"typed", "image/png", NULL, "image/png"},
	    {"both", "image/png", "text/plain", "image/png"},
	    {"mirror only", NULL, "text/plain", "text/plain"},
	    {"untyped", NULL, NULL, ""},
	    {"larger than one read", big.c_str(), NULL, big},
	    {"UTF-8", "text/x-\xc3\xa9t\xc3\xa9", NULL, "text/x-\xc3\xa9t\xc3\xa9"},
	    {"a terminal escape", "text/\x1b[31mred", NULL, "text/\\x1b[31mred"},
	    {"a line feed and a tab", "a\nb\tc", NULL, "a\\nb\\tc"},
	    {"not UTF-8", "text/\xff\xfe", NULL, "text/\\xff\\xfe"},
	    {"a C1 control", "text/\xc2\x9b", NULL, "text/\\xc2\\x9b"},
	    {"a backslash beside a control", "a\\b\x01", NULL, "a\\\\b\\x01"},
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

TEST_F(TypeReader, StopsAtTheFirstNulAndTakesAValueWithoutOne)
{
	std::string file = make_file("after NUL");
	set_xattr(file, "user.BEOS:TYPE", "image/png" + kNul + "left over");
	EXPECT_EQ(shown(file), "image/png");
	// Replaces the value with 9 bytes and no terminator, so the end must come from the attribute's
	// length.
	set_xattr(file, "user.BEOS:TYPE", "image/png");
	EXPECT_EQ(shown(file), "image/png");
	// An empty type is a type: the mirror does not stand in for it.
	set_xattr(file, "user.BEOS:TYPE", kNul);
	set_xattr(file, "user.mime_type", "text/plain");
	EXPECT_EQ(shown(file), "");
}

TEST_F(TypeReader, FollowsLinksAsThePasteDoes)
{
	std::string file = make_file("target");
	set_xattr(file, "user.BEOS:TYPE", "image/png" + kNul);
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
