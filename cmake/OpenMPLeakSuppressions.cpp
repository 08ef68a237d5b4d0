// Linked into the test programs of sanitized clang builds only. LLVM's OpenMP
// runtime (libomp) drops its own team structures when a later parallel region
// asks for a different team size, and LeakSanitizer reports them at exit.
// Its frames carry no frame pointers, so the report names only the module;
// g++ builds (libgomp) keep the whole check.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libomp.so\n";
}
