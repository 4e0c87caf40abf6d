// Preloaded into the ThreadSanitizer run (scripts/test.sh --sanitize=thread): hands clone()
// calls that start a child in the caller's memory while the caller waits (CLONE_VM with
// CLONE_VFORK, as QProcess starts a program) straight to the C library, past the sanitizer.
//
// The sanitizer's runtime (g++ 12's, and clang 14's) treats every clone() as a fork and runs
// its after-fork code in the child. With CLONE_VM the child's memory is the parent's, so that
// code marks the parent itself as a process after a multi-threaded fork: its next new thread
// kills it ("starting new threads after multi-threaded fork is not supported"), and with
// die_after_fork=0 the sanitizer stops watching the parent's memory without a word. The child
// runs Qt's code alone until exec, and the sanitizer ignores Qt's calls (suppressions.txt), so
// it misses nothing by not seeing this clone. Every other clone() goes on to the sanitizer.
//
// Built without the sanitizer by scripts/test.sh; not part of the program.

#include <cstdarg>
#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

namespace {

using CloneFunction = int (*)(int (*)(void *), void *, int, void *, ...);

CloneFunction libraryClone()
{
    static const CloneFunction function = [] {
        void *library = dlopen("libc.so.6", RTLD_NOLOAD | RTLD_LAZY);
        return library ? reinterpret_cast<CloneFunction>(dlsym(library, "clone")) : nullptr;
    }();
    return function;
}

CloneFunction nextClone()
{
    static const CloneFunction function
        = reinterpret_cast<CloneFunction>(dlsym(RTLD_NEXT, "clone"));
    return function;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int clone(int (*function)(void *), void *stack,
                                                            int flags, void *argument, ...)
{
    // The three optional arguments are read whether or not the flags ask for them, as the C
    // library's own clone does: the callee never looks at those the flags leave out.
    va_list rest;
    va_start(rest, argument);
    pid_t *parentTid = va_arg(rest, pid_t *);
    void *tls = va_arg(rest, void *);
    pid_t *childTid = va_arg(rest, pid_t *);
    va_end(rest);
    constexpr int kVfork = CLONE_VM | CLONE_VFORK;
    CloneFunction target = (flags & kVfork) == kVfork ? libraryClone() : nullptr;
    if (target == nullptr)
        target = nextClone();
    return target(function, stack, flags, argument, parentTid, tls, childTid);
}
