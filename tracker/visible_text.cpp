#include "visible_text.h"

#include "../extensions/visible_text.h"

std::string visible_text(const std::string& text)
{
	std::string shown(TYPECLIP_VISIBLE_TEXT_SIZE(text.size()), '\0');
	shown.resize(typeclip_visible_text(text.data(), text.size(), shown.data()));
	return shown;
}
