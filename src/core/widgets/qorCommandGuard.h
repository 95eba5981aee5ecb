#pragma once
// The command guard of a window: the box the user is typing in is taken (its
// figure checked and stored, or refused with its message and the focus back)
// before anything else of the window acts on what is stored, as leaving the
// box by Tab would take it:
//   - a click on another tab of a tab bar, or its wheel: a refusal keeps the
//     page;
//   - a menu item chosen by mouse or keyboard, an action's shortcut: a
//     refusal closes the menu and runs no command;
//   - a click on a button, or its mnemonic: a refusal runs nothing (a click
//     whose focus change brought a message up is stopped before it comes
//     here: qorFields::StopPressesThatBringMessages).
// A press taken here that brings a message up (the box said why, whether it
// then refused or took what it held) goes no further either: the message's
// own loop takes the release, and the tab or button would stay down.
// Buttons that throw typing away (qorForms::DiscardsTyping) act at once.
//
//   qorFields::GuardCommands(this); // once the window's widgets exist

class QWidget;

namespace qorFields {

// Guards the tab bars, menus, actions and buttons that `window` holds now;
// called again, it adds those made since.
void GuardCommands(QWidget* window);

} // namespace qorFields
