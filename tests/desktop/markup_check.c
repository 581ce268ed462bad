/* Read a file with GLib's own markup parser, as Thunar reads uca.xml, and
 * print the unique-id of each action it sees, one a line. Exit 0 when the
 * file is well-formed for GLib; else 1, with GLib's message. */
#include <glib.h>
#include <stdio.h>
#include <string.h>

static gboolean in_id;

static void start(GMarkupParseContext* context, const gchar* name,
                  const gchar** names, const gchar** values, gpointer data,
                  GError** error)
{
	(void)context, (void)names, (void)values, (void)data, (void)error;
	in_id = strcmp(name, "unique-id") == 0;
}

static void end(GMarkupParseContext* context, const gchar* name, gpointer data,
                GError** error)
{
	(void)context, (void)name, (void)data, (void)error;
	in_id = FALSE;
}

static void text(GMarkupParseContext* context, const gchar* text, gsize length,
                 gpointer data, GError** error)
{
	(void)context, (void)data, (void)error;
	if (in_id)
		printf("%.*s\n", (int)length, text);
}

int main(int argc, char** argv)
{
	gchar* content;
	gsize length;
	GError* error = NULL;
	if (argc != 2 || !g_file_get_contents(argv[1], &content, &length, &error)) {
		fprintf(stderr, "usage: markup_check FILE\n");
		return 2;
	}
	GMarkupParser parser = {start, end, text, NULL, NULL};
	GMarkupParseContext* context =
	    g_markup_parse_context_new(&parser, 0, NULL, NULL);
	gboolean ok =
	    g_markup_parse_context_parse(context, content, length, &error) &&
	    g_markup_parse_context_end_parse(context, &error);
	if (!ok)
		fprintf(stderr, "%s\n", error->message);
	g_markup_parse_context_free(context);
	g_free(content);
	return ok ? 0 : 1;
}
