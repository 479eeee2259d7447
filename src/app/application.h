// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class HistoryStore;
class TfrmMain;

/// The program's wiring: hands `main` the window each of its commands opens
/// and the silent update check of the start. `history` outlives `main`.
void wireApplication(TfrmMain& main, HistoryStore& history);
