/*
 * Puts a run into words from its paste flag, type and finished flag, and groups the digits of
 * counts.
 */
#include "history_text.h"

#include "visible_text.h"

std::string grouped_count(int64 count)
{
	std::string digits = std::to_string(count < 0 ? -count : count);
	std::string text;
	for (size_t i = 0; i < digits.size(); i++) {
		// A comma goes in where the digits left are a multiple of three: in 1998 three are left at
		// i = 1, giving "1,998".
		if (i > 0 && (digits.size() - i) % 3 == 0)
			text += ',';
		text += digits[i];
	}
	return count < 0 ? "-" + text : text;
}

std::string grouped_files(int64 count)
{
	return grouped_count(count) + (count == 1 ? " file" : " files");
}

std::string run_action_text(const BPrivate::type_history_run& run)
{
	std::string type = run.type;
	// A text type is kept with its NUL.
	if (!type.empty() && type.back() == '\0')
		type.pop_back();
	std::string what = run.paste ? "paste " : "cut ";
	// Tested before emptiness, since a run without a type also differs from one whose type is
	// empty or a lone NUL.
	if (!run.hasType)
		what += "a type";
	else if (type.empty())
		what += "an empty type";
	else
		what += visible_text(type);
	if (!run.finished)
		what += " (stopped)";
	return what;
}
