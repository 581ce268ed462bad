// The move offer as a person sees it: a deliverable started on its own
// with a display shows a real dialog (zenity on an X server of the test's
// own), whose buttons are found in a screenshot and clicked.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "desktop_session.h"
#include "process.h"
#include "scratch.h"

namespace fs = std::filesystem;

namespace
{

const char kTrackerFolder[] = "/home/config/add-ons/Tracker";

// A screenshot in the X window dump format that xwd writes: a header of
// big-endian 32-bit fields, the window name, the colour map, the pixels.
class screenshot
{
public:
	explicit screenshot(const std::string& dump) : fDump(dump)
	{
		if (dump.size() < 100)
			return;
		auto field = [&](int i) {
			const unsigned char* b = (const unsigned char*)dump.data() + i * 4;
			return (uint32_t)b[0] << 24 | b[1] << 16 | b[2] << 8 | b[3];
		};
		fWidth = field(4);
		fHeight = field(5);
		fLsbFirst = field(7) == 0;
		fBytes = field(11) / 8;
		fLine = field(12);
		fMasks[0] = field(14);
		fMasks[1] = field(15);
		fMasks[2] = field(16);
		size_t pixels = (size_t)fLine * fHeight;
		if (fBytes < 1 || fBytes > 4 || dump.size() < pixels)
			fWidth = fHeight = 0;
		else
			fStart = dump.size() - pixels;
	}

	int width() const
	{
		return (int)fWidth;
	}
	int height() const
	{
		return (int)fHeight;
	}

	// The colour at x, y as 0xRRGGBB.
	uint32_t at(int x, int y) const
	{
		const unsigned char* p = (const unsigned char*)fDump.data() + fStart +
		                         (size_t)y * fLine + (size_t)x * fBytes;
		uint32_t value = 0;
		for (uint32_t i = 0; i < fBytes; i++)
			value |= (uint32_t)p[fLsbFirst ? i : fBytes - 1 - i] << (8 * i);
		uint32_t rgb = 0;
		for (uint32_t mask : fMasks) {
			uint32_t channel =
			    mask != 0 ? (value & mask) >> __builtin_ctz(mask) : 0;
			rgb = rgb << 8 | (channel & 0xff);
		}
		return rgb;
	}

private:
	std::string fDump;
	uint32_t fWidth = 0, fHeight = 0, fBytes = 0, fLine = 0;
	uint32_t fMasks[3] = {};
	bool fLsbFirst = true;
	size_t fStart = 0;
};

struct box {
	int x, y, width, height;
	int center_x() const
	{
		return x + width / 2;
	}
	int center_y() const
	{
		return y + height / 2;
	}
};

bool differs(uint32_t a, uint32_t b)
{
	for (int shift = 0; shift < 24; shift += 8) {
		int d = (int)((a >> shift) & 0xff) - (int)((b >> shift) & 0xff);
		if (d > 12 || d < -12)
			return true;
	}
	return false;
}

// The buttons in the lower half of window: their top and bottom edges are
// rows that cross the window's background in long runs of another colour,
// one run per button, side by side. Left to right.
std::vector<box> find_buttons(const screenshot& shot, const box& window)
{
	std::map<uint32_t, int> colours;
	for (int y = window.y; y < window.y + window.height; y++)
		for (int x = window.x; x < window.x + window.width; x++)
			colours[shot.at(x, y)]++;
	uint32_t background = 0;
	int most = 0;
	for (const auto& [colour, count] : colours) {
		if (count > most) {
			background = colour;
			most = count;
		}
	}

	// Rows of long runs, by the runs' extents.
	std::map<std::vector<std::pair<int, int>>, std::vector<int>> edges;
	for (int y = window.y + window.height / 2; y < window.y + window.height;
	     y++) {
		std::vector<std::pair<int, int>> runs;
		int start = -1;
		for (int x = window.x; x <= window.x + window.width; x++) {
			bool on = x < window.x + window.width &&
			          differs(shot.at(x, y), background);
			if (on && start < 0)
				start = x;
			if (!on && start >= 0) {
				if (x - start >= 40)
					runs.push_back({start, x - start});
				start = -1;
			}
		}
		if (!runs.empty())
			edges[runs].push_back(y);
	}
	for (const auto& [runs, rows] : edges) {
		if (rows.size() < 2 || rows.back() - rows.front() < 15)
			continue;
		std::vector<box> buttons;
		for (const auto& [x, width] : runs)
			buttons.push_back(
			    {x, rows.front(), width, rows.back() - rows.front() + 1});
		return buttons;
	}
	return {};
}

// How wide the label inside a button is: the span of pixels that differ
// from the button's own fill, a few pixels in from its edges.
int label_width(const screenshot& shot, const box& button)
{
	uint32_t fill = shot.at(button.x + 4, button.y + 4);
	int left = button.x + button.width, right = button.x;
	for (int y = button.y + 4; y < button.y + button.height - 4; y++) {
		for (int x = button.x + 4; x < button.x + button.width - 4; x++) {
			if (differs(shot.at(x, y), fill)) {
				left = std::min(left, x);
				right = std::max(right, x);
			}
		}
	}
	return right >= left ? right - left + 1 : 0;
}

class MoveOfferDialog : public ScratchTest
{
protected:
	void SetUp() override
	{
		ScratchTest::SetUp();
		for (const char* program : {"Xvfb", "zenity", "xdotool", "xwd"}) {
			fTools[program] = find_program(program);
			if (fTools[program].empty())
				GTEST_SKIP() << program
				             << " is not installed (scripts/setup "
				                "installs xvfb, zenity, xdotool "
				                "and x11-apps)";
		}
		// A session of its own: zenity's toolkit reaches for a bus, and
		// would start one itself, writing into the user's home.
		std::string problem = fSession.start(make_folder("session"), false);
		ASSERT_EQ(problem, "");
	}

	void TearDown() override
	{
		fOffer.stop();
		ScratchTest::TearDown();
	}

	process_result x_tool(const std::string& tool,
	                      const std::vector<std::string>& args)
	{
		std::vector<std::string> argv{fTools[tool]};
		argv.insert(argv.end(), args.begin(), args.end());
		process_options options;
		options.env = fSession.env();
		options.timeout_seconds = 30;
		return run_process(argv, options);
	}

	// Start the deliverable name on its own from a folder that is not its
	// home, with the display and no preset choice; wait for its dialog and
	// return the dialog's place on the screen.
	box start_offer(const std::string& name)
	{
		std::string folder = make_folder("apps");
		fExecutable = folder + "/" + name;
		fs::copy_file(bin_path(name), fExecutable);
		EXPECT_TRUE(fOffer.start({fExecutable}, path("offer.out"),
		                         fSession.env(),
		                         {"BE_ALERT_CHOICE", "WAYLAND_DISPLAY"}));
		// --sync waits until a window of that exact title is mapped.
		process_result found =
		    x_tool("xdotool", {"search", "--sync", "--onlyvisible", "--name",
		                       "^" + name + "$"});
		EXPECT_EQ(found.status, 0) << found.err;
		fWindow = found.out.substr(0, found.out.find('\n'));
		EXPECT_EQ(x_tool("xdotool", {"getwindowname", fWindow}).out,
		          name + "\n");

		process_result geometry =
		    x_tool("xdotool", {"getwindowgeometry", "--shell", fWindow});
		std::map<std::string, int> values;
		std::string text = geometry.out;
		for (size_t at = 0; at < text.size();) {
			size_t end = text.find('\n', at);
			std::string line = text.substr(at, end - at);
			size_t eq = line.find('=');
			if (eq != std::string::npos)
				values[line.substr(0, eq)] = atoi(line.c_str() + eq + 1);
			at = end == std::string::npos ? text.size() : end + 1;
		}
		return {values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]};
	}

	screenshot take_screenshot()
	{
		process_result shot = x_tool("xwd", {"-root", "-silent"});
		EXPECT_EQ(shot.status, 0) << shot.err;
		return screenshot(shot.out);
	}

	// A screenshot once the window is drawn: GTK 4's zenity (Debian 13)
	// maps its window a moment before it draws the first frame, which
	// shows as the root window's black. At most ten seconds.
	screenshot drawn_screenshot(const box& window)
	{
		for (int tries = 0;; tries++) {
			screenshot shot = take_screenshot();
			uint32_t corner = shot.at(window.x + window.width / 2,
			                          window.y + window.height / 2);
			bool drawn = false;
			for (int y = window.y; y < window.y + window.height && !drawn; y++)
				for (int x = window.x; x < window.x + window.width && !drawn;
				     x++)
					drawn = differs(shot.at(x, y), corner);
			if (drawn || tries == 100)
				return shot;
			usleep(100000);
		}
	}

	void click(int x, int y)
	{
		EXPECT_EQ(x_tool("xdotool", {"mousemove", std::to_string(x),
		                             std::to_string(y), "click", "1"})
		              .status,
		          0);
	}

	std::map<std::string, std::string> fTools;
	desktop_session fSession;
	background_process fOffer;
	std::string fExecutable;
	std::string fWindow;
};

TEST_F(MoveOfferDialog, ShowsItsTwoButtonsAndMoveMovesTheExecutable)
{
	box window = start_offer("Lodestrel");
	ASSERT_GT(window.width, 100);
	ASSERT_GT(window.height, 60);

	screenshot shot = drawn_screenshot(window);
	ASSERT_EQ(shot.width(), 1024);
	ASSERT_LE(window.x + window.width, shot.width());
	ASSERT_LE(window.y + window.height, shot.height());
	// The screen outside the dialog (which zenity 3 centres and zenity 4
	// puts in the corner) is the server's empty black.
	EXPECT_EQ(shot.at(shot.width() - 3, shot.height() - 3), 0u);
	std::vector<box> buttons = find_buttons(shot, window);
	ASSERT_EQ(buttons.size(), 2u) << "the dialog's buttons were not found";
	// "Don't move" on the left, the longer label; "Move" on the right.
	EXPECT_LT(buttons[0].x, buttons[1].x);
	EXPECT_GT(label_width(shot, buttons[0]), label_width(shot, buttons[1]));
	EXPECT_GT(label_width(shot, buttons[1]), 10);
	// The offer's text stands above the buttons.
	int marked = 0;
	for (int y = window.y + 8; y < buttons[0].y - 4; y++)
		for (int x = window.x + 8; x < window.x + window.width - 8; x++)
			marked += differs(shot.at(x, y), shot.at(window.x + 4, y));
	EXPECT_GT(marked, 500);
	EXPECT_TRUE(fOffer.running()) << "the offer must wait for a button";

	click(buttons[1].center_x(), buttons[1].center_y());
	EXPECT_EQ(fOffer.wait(20), 0);
	EXPECT_FALSE(fs::exists(fExecutable));
	EXPECT_TRUE(fs::is_regular_file(boot() + kTrackerFolder + "/Lodestrel"));
	EXPECT_EQ(read_file(path("offer.out")),
	          "\nLodestrel -- main()\n"
	          "addon_is_at_home():my_app_entry.SetTo()B_OK \n"
	          "addon_is_at_home():my_app_path.SetTo()B_OK \n" +
	              root() + "/apps/\n");
}

TEST_F(MoveOfferDialog, DontMoveLeavesTheExecutableWhereItIs)
{
	box window = start_offer("Quennick");
	std::vector<box> buttons = find_buttons(drawn_screenshot(window), window);
	ASSERT_EQ(buttons.size(), 2u) << "the dialog's buttons were not found";
	click(buttons[0].center_x(), buttons[0].center_y());
	EXPECT_EQ(fOffer.wait(20), 0);
	EXPECT_TRUE(fs::is_regular_file(fExecutable));
	EXPECT_FALSE(fs::exists(boot() + kTrackerFolder));
}

// No display a dialog can go to, and no terminal: the offer counts as
// "Don't move" at once, without waiting for anyone.
class StartWithoutDisplay : public ScratchTest
{
};

TEST_F(StartWithoutDisplay, TheOfferEndsAtOnce)
{
	std::string folder = make_folder("apps");
	std::string file = folder + "/Harrowin";
	fs::copy_file(bin_path("Harrowin"), file);
	for (const char* display : {"", ":1999"}) {
		SCOPED_TRACE(display);
		process_options options;
		options.unset = {"BE_ALERT_CHOICE", "WAYLAND_DISPLAY", "DISPLAY"};
		// zenity, failing to reach the display, still makes its cache
		// folder: in a home of the test's own.
		options.env = {"HOME=" + make_folder("home"),
		               "XDG_CACHE_HOME=" + path("home/.cache")};
		if (display[0] != '\0')
			options.env.push_back(std::string("DISPLAY=") + display);
		options.timeout_seconds = 20;
		process_result r = run_process({file}, options);
		EXPECT_EQ(r.status, 0) << r.err;
		EXPECT_TRUE(fs::is_regular_file(file));
		EXPECT_FALSE(fs::exists(boot() + kTrackerFolder));
	}
}

} // namespace
