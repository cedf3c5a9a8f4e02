#pragma once

// A window that holds edits of the user's (a list, the configuration, the work
// groups). When the program ends from outside, nobody can press its buttons: it
// keeps what it holds as its own leaving button ("Exit", "Ok") would, and closes.
class KeepsEdits {
public:
    virtual ~KeepsEdits() = default;
    virtual void keepEditsAndClose() = 0;
};
