// A DOS program whose BSS leaves its stack no room: linking it through
// host/dos/com.ld must fail, as DOS itself would load it without a word.
char Filler[60000];

extern "C" [[noreturn]] void _start() {
    Filler[0] = 1;
    for (;;) {}
}
