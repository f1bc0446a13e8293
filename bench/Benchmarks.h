#pragma once

// Each benchmark prints its own figures on the standard output.

// Rebuild of the line editor's rows for a document of 200 lines.
void benchLineRebuild();
