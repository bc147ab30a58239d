/* A library whose import lies beside it, not beside the program that loads it. */
__declspec(dllimport) int KvLateDepAnswer(void);

__declspec(dllexport) int KvLateDepAsk(void)
{
    return KvLateDepAnswer();
}
