// libzip converts entry times with mktime on each unpacking worker; glibc guards its time-zone
// state with an internal lock that ThreadSanitizer cannot see, so the (locked) refresh of that
// state reads as a race. Only that frame is silenced. Unused without ThreadSanitizer.
extern "C" const char* __tsan_default_suppressions() { return "race:tzset_internal\n"; }
