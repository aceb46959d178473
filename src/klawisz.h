#pragma once

// Waits for one key press on the console itself, not on standard input, without
// echoing it. Every byte of that one press is consumed, and nothing else. Returns the
// key's first code, or -1 at once when the process has no console to read from.
int klawisz();
