// Sanitizer builds only: shared objects stay loaded until the process ends. The GL driver
// keeps state for the life of the process and is unloaded when the last context goes; once
// unmapped, LeakSanitizer can neither reach that memory nor name its stacks, and reports it
// as a leak of an unknown module. Kept mapped, it is reachable and our own leaks stand out.
#if defined(__SANITIZE_ADDRESS__)
extern "C" __attribute__((visibility("default"))) int dlclose(void*) {
    return 0;
}
#endif
