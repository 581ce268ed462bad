# Shell functions the transcripts use (the runner hands this file to bash
# through BASH_ENV).

# The type of each file as its attribute holds it, one a line; ^@ is the
# NUL that ends a string.
types() {
	local file value
	for file in "$@"; do
		if value=$(tracker attr get "$file" BEOS:TYPE 2>/dev/null | cat -v
			exit "${PIPESTATUS[0]}"); then
			printf '%s: %s\n' "$file" "$value"
		else
			printf '%s: (no type)\n' "$file"
		fi
	done
}
