// The lines beside the screen: the program's status, and the messages of the file panel.
const statusLine = document.getElementById("status");
const driveMessage = document.getElementById("drive-message");

export function showStatus(text) { statusLine.textContent = text; }

// The file panel's message: what it did or refused last; empty clears it.
export function showDriveMessage(text) { driveMessage.textContent = text; }
