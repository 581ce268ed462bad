#include "visible_text.h"

#include "../extensions/visible_text.h"

#include <stdlib.h>
#include <unistd.h>

std::string visible_text(const std::string& text)
{
	std::string shown(TYPECLIP_VISIBLE_TEXT_SIZE(text.size()), '\0');
	shown.resize(typeclip_visible_text(text.data(), text.size(), shown.data()));
	return shown;
}

std::string shown_path(const std::string& path)
{
	std::string shown = path;
	char* cwd = getcwd(NULL, 0);
	if (cwd != NULL) {
		std::string prefix = std::string(cwd) + "/";
		if (shown.compare(0, prefix.size(), prefix) == 0)
			shown = shown.substr(prefix.size());
		free(cwd);
	}
	return visible_text(shown);
}
