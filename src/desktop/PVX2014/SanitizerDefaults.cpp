// The sanitizer build of the program: the HTML views' engine (Qt WebEngine)
// deletes some of its objects with a size other than the one it made them with,
// while a report is shown, and leaves its own allocations at exit; neither is
// ours, and without these defaults the first would end the program with the
// user's unsaved work. Only that one check is off; options given in
// ASAN_OPTIONS and LSAN_OPTIONS come on top (a user's own setting of it wins,
// and a user's suppressions file adds to these).
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PVX_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PVX_ADDRESS_SANITIZER 1
#endif

#if defined(PVX_ADDRESS_SANITIZER)
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt6WebEngineCore.so\n"
           "leak:libfontconfig.so\n"
           "leak:libudev.so\n";
}
#endif
