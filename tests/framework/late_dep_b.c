/* A library that another one imports (see late_dep_a.c). */
__declspec(dllexport) int KvLateDepAnswer(void)
{
    return 42;
}
