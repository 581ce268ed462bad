# The program entry of a deliverable. Each deliverable is a shared object
# (so that Tracker can load it as an add-on image); run as a program the
# kernel enters here. Like the C runtime's start code, it hands main, the
# arguments and the dynamic linker's finalizer to __libc_start_main, which
# runs the image's constructors, then main, then exit with its result.
	.text
	.globl typeclip_start
	.hidden typeclip_start
	.type typeclip_start, @function
typeclip_start:
	.cfi_startproc
	.cfi_undefined rip
	xor %ebp, %ebp
	mov %rdx, %r9                   # finalizer of the dynamic linker
	pop %rsi                        # argc
	mov %rsp, %rdx                  # argv
	and $-16, %rsp
	push %rax                       # keeps the stack aligned
	push %rsp                       # stack end
	xor %r8d, %r8d                  # no fini: exit runs the destructors
	xor %ecx, %ecx                  # no init: the constructors run anyway
	mov main@GOTPCREL(%rip), %rdi
	call *__libc_start_main@GOTPCREL(%rip)
	hlt
	.cfi_endproc
	.size typeclip_start, . - typeclip_start

	.section .note.GNU-stack, "", @progbits
