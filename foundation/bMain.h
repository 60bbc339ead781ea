#pragma once

namespace bMain {
// The start procedure. Returns false when the program was ended during the start
// (the event loop must then not run).
bool Main();
}
