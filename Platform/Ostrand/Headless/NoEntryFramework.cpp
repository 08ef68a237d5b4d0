// A framework bundle that loads but offers no user experience: the
// application must end quietly when it meets one.
extern "C" __attribute__((visibility("default"))) void EndUserExperience() {}
