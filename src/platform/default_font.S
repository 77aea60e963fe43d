/* The platform's default font file, built into the platform library; QV_DEFAULT_FONT names it
   (CMakeLists.txt). */
	.section .rodata
	.balign 16
	.globl qv_default_font
	.hidden qv_default_font
	.globl qv_default_font_end
	.hidden qv_default_font_end
qv_default_font:
	.incbin QV_DEFAULT_FONT
qv_default_font_end:
	.section .note.GNU-stack,"",@progbits
