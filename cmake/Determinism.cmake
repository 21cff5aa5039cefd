# A headless run repeats exactly from its seed and input script, and it must repeat alike in
# every build: the Debug -O0 build, RelWithDebInfo and Release. Floating-point results stay
# the same across optimisation levels as long as the compiler does not fuse a multiply and
# an add into one instruction (which rounds once instead of twice) where it sees fit, as
# some compilers do by default on processors with fused multiply-add (and any build with
# -march for one). Contraction is off for all our code; SSE arithmetic on x86-64 has no
# excess precision to worry about.
add_compile_options(-ffp-contract=off)
