// Qt's libraries are not built for ThreadSanitizer, so it cannot see the
// ordering Qt's own thread code provides: QThread::wait() on a thread that has
// already finished returns through Qt's internal lock alone. The test runner's
// watchdog trips over that at exit, and so does the simulator host, which frees
// its port right after waiting for its serving thread. A queued call's functor
// is made by the caller and freed by the receiving thread after Qt's event queue
// (whose lock TSan cannot see) handed it over. Only those are left out;
// our own code keeps its ordering visible (its locks are the standard ones) and
// its races are still reported.
#if defined(__SANITIZE_THREAD__)
extern "C" const char *__tsan_default_suppressions()
{
    return "called_from_lib:libQt6Test.so.6\n"
           "race:QWaitCondition::~QWaitCondition\n"
           "race:SimulatorHost::serve\n"
           "race:QMetaCallEvent::~QMetaCallEvent\n";
}
#endif
