// Reads code points (hex, one a line) and gives espeak-ng each one alone,
// printing those during which valgrind counted a memory error. Run under
// valgrind by scan-espeak-memory-errors.py: one process a voice, so the
// scan costs milliseconds a character instead of a valgrind start.
//
//   espeak-memory-probe VOICE [synth]
//
// Without "synth" only the text is translated into phonemes, where espeak-ng
// handles characters; with it, audio is made as well (ten times slower).
#include <espeak-ng/speak_lib.h>
#include <valgrind/valgrind.h>
#include <stdio.h>
#include <string.h>
static int discard(short* w, int n, espeak_EVENT* e) { (void)w; (void)n; (void)e; return 0; }
static int put(char* o, unsigned c) {
  if (c < 0x80) { o[0] = c; return 1; }
  if (c < 0x800) { o[0] = 0xC0 | c >> 6; o[1] = 0x80 | (c & 63); return 2; }
  if (c < 0x10000) { o[0] = 0xE0 | c >> 12; o[1] = 0x80 | (c >> 6 & 63); o[2] = 0x80 | (c & 63); return 3; }
  o[0] = 0xF0 | c >> 18; o[1] = 0x80 | (c >> 12 & 63); o[2] = 0x80 | (c >> 6 & 63); o[3] = 0x80 | (c & 63); return 4;
}
int main(int argc, char** argv) {
  if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, NULL, 0) <= 0) return 2;
  espeak_SetSynthCallback(discard);
  if (espeak_SetVoiceByName(argv[1]) != EE_OK) return 3;
  int synth = argc > 2 && strcmp(argv[2], "synth") == 0;
  unsigned cp;
  while (scanf("%x", &cp) == 1) {
    char buf[16]; int n = 0;
    buf[n++] = ' '; n += put(buf + n, cp); buf[n++] = ' '; buf[n] = 0;
    unsigned before = VALGRIND_COUNT_ERRORS;
    if (synth) espeak_Synth(buf, n + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, NULL, NULL);
    else { const void* p = buf; while (p) espeak_TextToPhonemes(&p, espeakCHARS_UTF8, 0); }
    if (VALGRIND_COUNT_ERRORS > before) { printf("%X\n", cp); fflush(stdout); }
  }
  return 0;
}
