#pragma once

class QLineEdit;
class QPlainTextEdit;

// Keeps watch over a box for characters that the project file cannot hold (it
// stores one Windows-1252 byte per character and writes "?" for the others).

// The box refuses them, typed or pasted, and a tip under it names them: for texts
// that would otherwise change on saving, such as the newsgroups line.
void refuseUnencodable(QLineEdit* box);

// The box takes them, and a tip under it names those that the project file will
// store as "?", whenever a new one arrives: for subjects and bodies, which go out
// with every character, but come back from the project file without them.
void warnUnencodable(QLineEdit* box);
// Watches the box's present document: call again after giving the box another.
void warnUnencodable(QPlainTextEdit* box);
