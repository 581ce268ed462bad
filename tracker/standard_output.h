// Standard output as the host's commands use it: every command checks at
// its end that all it printed was written.
#ifndef TRACKER_STANDARD_OUTPUT_H
#define TRACKER_STANDARD_OUTPUT_H

// Put /dev/null on standard input, output or error where one is closed, so
// that no file the host or the layer opens takes its number (a trace would
// go into it). A closed standard output is remembered, and reported by
// finish_output.
void guard_standard_streams();

// Flush standard output. When anything printed could not be written,
// print "tracker: standard output: REASON" and return 1; else status.
int finish_output(int status);

#endif
