// Sanitizer builds only: the runtime options every program of the build starts with.

// GCC 12's leak checker misreads a dlopen'd library's TLS block that starts 16 bytes into a page and
// its tracer dies; without the hook the blocks are still scanned, as heap reached from the thread.
extern "C" const char *__asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
