#pragma once

// Waits for one key press on the console itself, not on standard input, without
// echoing it. Everything that one press sends is consumed, and nothing else. Returns at
// once when the process has no console to read from.
void klawisz();
