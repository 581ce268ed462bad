// The start of a program linked to the C++ runtime that does nothing: the
// floor under the start-up of the tracker host, which is one.
#include <string>

int main(int argc, char** argv)
{
	std::string name = argc > 0 ? argv[0] : "";
	return name.empty() ? 1 : 0;
}
