// The file's type as other Linux programs keep it, in "user.mime_type":
// what the add-ons write there, what they take from there, and a real
// reader of it, a web server that names it as the Content-Type.
#include <sys/stat.h>
#include <sys/xattr.h>

#include <string>
#include <vector>

#include <Node.h>
#include <TypeConstants.h>

#include "addons_support.h"
#include "desktop/background.h"

namespace
{

const char kMirror[] = "user.mime_type";

class MimeTypeMirror : public AddonTest
{
protected:
	std::optional<std::string> mirror_of(const std::string& file)
	{
		return get_xattr(file, kMirror);
	}
	std::string attr_names(const std::string& file)
	{
		return run_tracker({"attr", "list", file}).out;
	}
};

TEST_F(MimeTypeMirror, PasteWritesTheTextAndCutRemovesIt)
{
	std::string source = make_file("source.png");
	std::string a = make_file("a");
	std::string b = make_file("b");
	give_type(source, std::string("image/png") + kNul);
	// Another program's earlier type on one of them.
	set_xattr(b, kMirror, "text/plain");

	run_addon("Lodestrel", {source});
	run_addon("Quennick", {a, b});
	for (const std::string& file : {a, b}) {
		EXPECT_EQ(type_of(file), std::string("image/png") + kNul);
		EXPECT_EQ(mirror_of(file), "image/png");
		// The mirror is not a second attribute of the file.
		EXPECT_EQ(attr_names(file), "BEOS:TYPE\n");
	}

	run_addon("Harrowin", {a, b});
	for (const std::string& file : {a, b}) {
		EXPECT_EQ(type_of(file), std::nullopt);
		EXPECT_EQ(mirror_of(file), std::nullopt);
	}
}

TEST_F(MimeTypeMirror, ATypeOnlyAnotherProgramSetIsCopiedAndCut)
{
	std::string source = make_file("page");
	std::string target = make_file("target");
	set_xattr(source, kMirror, "text/html");
	// Listed as what reading it gives: the file's type.
	EXPECT_EQ(attr_names(source), "BEOS:TYPE\n");

	std::string trace = run_addon("Lodestrel", {source});
	EXPECT_NE(trace.find("type : text/html\n"), std::string::npos) << trace;
	// Read as a pasted type reads: the text and its NUL.
	EXPECT_NE(trace.find("read_bytes: 10\n"), std::string::npos) << trace;
	run_addon("Quennick", {target});
	EXPECT_EQ(type_of(target), std::string("text/html") + kNul);
	EXPECT_EQ(mirror_of(target), "text/html");

	// The cut takes it and removes it, and reports nothing wrong.
	trace = run_addon("Harrowin", {source});
	EXPECT_NE(trace.find("type : text/html\n"), std::string::npos) << trace;
	EXPECT_EQ(mirror_of(source), std::nullopt);
	EXPECT_EQ(type_of(source), std::nullopt);
	EXPECT_NE(run_tracker({"clipboard"}).out.find("text/html"),
	          std::string::npos);
}

// BE_MIME_TYPE_XATTR=0 (or its older name BE_MIME_TYPE_MIRROR=0) keeps
// every type in user.BEOS:TYPE and leaves user.mime_type to other
// programs: neither written nor read.
TEST_F(MimeTypeMirror, TheSettingKeepsTypesOutOfMimeType)
{
	std::string source = make_file("source");
	give_type(source, std::string("image/png") + kNul);
	run_addon("Lodestrel", {source});
	for (const char* setting :
	     {"BE_MIME_TYPE_XATTR=0", "BE_MIME_TYPE_MIRROR=0"}) {
		SCOPED_TRACE(setting);
		std::string a = make_file("a");
		std::string b = make_file("b");
		set_xattr(b, kMirror, "text/plain");
		process_options off;
		off.env = {setting};
		process_result pasted =
		    run_tracker({"run", bin_path("Quennick"), a, b}, off);
		EXPECT_EQ(pasted.status, 0) << pasted.err;
		EXPECT_EQ(get_xattr(a, "user.BEOS:TYPE"),
		          std::string("image/png") + kNul);
		EXPECT_EQ(mirror_of(a), std::nullopt);
		EXPECT_EQ(mirror_of(b), "text/plain");
		// Nor is it read as the type.
		std::string c = make_file("c");
		set_xattr(c, kMirror, "text/plain");
		process_result got = run_tracker({"attr", "get", c, "BEOS:TYPE"}, off);
		EXPECT_EQ(got.status, 1);
	}
}

// What the layer reports for such a type, read whole and in parts: the
// text with its NUL, as the add-ons write it.
TEST_F(MimeTypeMirror, ATypeOnlyAnotherProgramSetReadsAsAString)
{
	std::string file = make_file("f");
	set_xattr(file, kMirror, "application/pdf");
	BNode node(file.c_str());
	ASSERT_EQ(node.InitCheck(), B_OK);
	attr_info info;
	ASSERT_EQ(node.GetAttrInfo("BEOS:TYPE", &info), B_OK);
	EXPECT_EQ(info.type, (type_code)B_STRING_TYPE);
	EXPECT_EQ(info.size, 16);
	char buffer[64] = {};
	EXPECT_EQ(node.ReadAttr("BEOS:TYPE", B_STRING_TYPE, 0, buffer, 64), 16);
	EXPECT_EQ(std::string(buffer, 16), std::string("application/pdf") + kNul);
	EXPECT_EQ(node.ReadAttr("BEOS:TYPE", B_STRING_TYPE, 12, buffer, 64), 4);
	EXPECT_EQ(std::string(buffer, 4), std::string("pdf") + kNul);
	EXPECT_EQ(node.ReadAttr("BEOS:TYPE", B_STRING_TYPE, 0, buffer, 5), 5);
	EXPECT_EQ(std::string(buffer, 5), "appli");
	EXPECT_EQ(node.ReadAttr("BEOS:TYPE", B_STRING_TYPE, 0, NULL, 0), 0);

	// Without either, the type is missing as before.
	std::string bare = make_file("bare");
	BNode bareNode(bare.c_str());
	EXPECT_EQ(bareNode.GetAttrInfo("BEOS:TYPE", &info), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(bareNode.ReadAttr("BEOS:TYPE", B_STRING_TYPE, 0, buffer, 64),
	          B_ENTRY_NOT_FOUND);
	EXPECT_EQ(bareNode.RemoveAttr("BEOS:TYPE"), B_ENTRY_NOT_FOUND);
	// Other attributes never go to user.mime_type.
	EXPECT_EQ(bareNode.WriteAttr("BEOS:OTHER", B_STRING_TYPE, 0, "x", 2), 2);
	EXPECT_EQ(get_xattr(bare, kMirror), std::nullopt);
}

// Every write of the type, whole or in parts, over a file that held a type
// in either attribute, leaves it in one: a text in user.mime_type, any
// other value in user.BEOS:TYPE. A removal takes it whatever it was.
TEST_F(MimeTypeMirror, EveryWriteOfTheTypeLandsInOneAttribute)
{
	struct write_case {
		const char* what;
		std::string value; // written at offset 0
		std::string patch; // then written at offset 6, if not empty
		std::optional<std::string> mime;
		std::optional<std::string> raw;
	};
	const std::string huge(3000, 'x');
	const std::vector<write_case> cases = {
	    {"with its NUL", "text/plain" + kNul, "", "text/plain", std::nullopt},
	    {"without a NUL", "text/plain", "", std::nullopt, "text/plain"},
	    {"in parts", "image/png" + kNul, "gif" + kNul, "image/gif",
	     std::nullopt},
	    {"in parts, a NUL inside", "image/png" + kNul, "g" + kNul, std::nullopt,
	     "image/g" + kNul + "g" + kNul},
	    {"the empty type", kNul, "", std::nullopt, kNul},
	    {"a long text", "text/" + huge + kNul, "", "text/" + huge,
	     std::nullopt},
	};
	const std::vector<std::pair<std::string, std::string>> before = {
	    {kMirror, "old/type"}, {"user.BEOS:TYPE", "old/type" + kNul}};
	for (const write_case& c : cases) {
		for (const auto& [xattr, value] : before) {
			SCOPED_TRACE(std::string(c.what) + ", over " + xattr);
			std::string file = make_file("f");
			set_xattr(file, xattr, value);
			BNode node(file.c_str());
			ASSERT_EQ(node.InitCheck(), B_OK);
			EXPECT_EQ(node.WriteAttr("BEOS:TYPE", B_STRING_TYPE, 0,
			                         c.value.data(), c.value.size()),
			          (ssize_t)c.value.size());
			if (!c.patch.empty()) {
				EXPECT_EQ(node.WriteAttr("BEOS:TYPE", B_STRING_TYPE, 6,
				                         c.patch.data(), c.patch.size()),
				          (ssize_t)c.patch.size());
			}
			EXPECT_EQ(get_xattr(file, kMirror), c.mime);
			EXPECT_EQ(get_xattr(file, "user.BEOS:TYPE"), c.raw);
			EXPECT_EQ(node.RemoveAttr("BEOS:TYPE"), B_OK);
			EXPECT_EQ(type_of(file), std::nullopt);
			unlink(file.c_str());
		}
	}
}

// A web server whose mod_mime_xattr names a file's "user.mime_type" as its
// Content-Type, on a port of its own on 127.0.0.1.
class WebServer : public MimeTypeMirror
{
protected:
	void SetUp() override
	{
		MimeTypeMirror::SetUp();
		fApache = find_program("apache2");
		if (fApache.empty() ||
		    access("/usr/lib/apache2/modules/mod_mime_xattr.so", R_OK) != 0)
			GTEST_SKIP() << "apache2 with mod_mime_xattr is not installed "
			                "(scripts/setup installs them)";
		if (find_program("curl").empty())
			GTEST_SKIP() << "curl is not installed (scripts/setup installs it)";
		// The server drops root for nobody, who must reach the files.
		chmod(root().c_str(), 0755);
		fSite = make_folder("www");
		chmod(fSite.c_str(), 0755);
		fPort = free_loopback_port();
		ASSERT_GT(fPort, 0);
		std::string conf = path("httpd.conf");
		write_file(conf, "ServerRoot " + root() + "\n" +
		                     "ServerName 127.0.0.1\n"
		                     "Listen 127.0.0.1:" +
		                     std::to_string(fPort) + "\n" + "PidFile " +
		                     path("httpd.pid") + "\n" + "DefaultRuntimeDir " +
		                     root() + "\n" + "ErrorLog " + path("error.log") +
		                     "\n"
		                     "User #65534\n"
		                     "Group #65534\n"
		                     "LoadModule mpm_prefork_module "
		                     "/usr/lib/apache2/modules/mod_mpm_prefork.so\n"
		                     "LoadModule authz_core_module "
		                     "/usr/lib/apache2/modules/mod_authz_core.so\n"
		                     "LoadModule mime_xattr_module "
		                     "/usr/lib/apache2/modules/mod_mime_xattr.so\n"
		                     "DocumentRoot " +
		                     fSite + "\n" + "<Directory " + fSite + ">\n" +
		                     "\tRequire all granted\n"
		                     "\tXAttrMimeType On\n"
		                     "</Directory>\n");
		ASSERT_TRUE(
		    fServer.start({fApache, "-X", "-f", conf}, path("apache.log")));
		ASSERT_TRUE(wait_for_port(fPort, 20))
		    << read_file(path("apache.log")) << read_file(path("error.log"));
	}

	void TearDown() override
	{
		fServer.stop();
		MimeTypeMirror::TearDown();
	}

	// The Content-Type the server sends for name, or "" when it sends none.
	std::string content_type(const std::string& name)
	{
		process_result result = run_process(
		    {find_program("curl"), "-sS", "--max-time", "10", "-D", "-", "-o",
		     "/dev/null",
		     "http://127.0.0.1:" + std::to_string(fPort) + "/" + name},
		    {});
		EXPECT_EQ(result.status, 0) << result.err;
		EXPECT_EQ(result.out.rfind("HTTP/1.1 200", 0), 0u) << result.out;
		const std::string header = "\r\nContent-Type: ";
		size_t start = result.out.find(header);
		if (start == std::string::npos)
			return "";
		start += header.size();
		return result.out.substr(start, result.out.find("\r\n", start) - start);
	}

	std::string fApache;
	std::string fSite;
	int fPort = -1;
	background_process fServer;
};

TEST_F(WebServer, ServesAPastedTypeAndNoneAfterACut)
{
	std::string source = make_file("www/source");
	std::string page = make_file("www/page", "<p>hello</p>\n");
	std::string other = make_file("www/other", "x\n");
	for (const std::string& file : {source, page, other})
		chmod(file.c_str(), 0644);
	give_type(source, std::string("text/html") + kNul);
	ASSERT_EQ(content_type("page"), "");

	run_addon("Lodestrel", {source});
	run_addon("Quennick", {page, other});
	EXPECT_EQ(content_type("page"), "text/html");
	EXPECT_EQ(content_type("other"), "text/html");

	run_addon("Harrowin", {page});
	EXPECT_EQ(content_type("page"), "");
	EXPECT_EQ(content_type("other"), "text/html");
}

} // namespace
