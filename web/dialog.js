// A question the page asks before it does something that cannot be undone: a dialog with
// the question, a button that does it and one that does not. Esc or the second button
// answers no; the keys go back to the screen when it closes.
const dialog = document.getElementById("question");
const questionText = document.getElementById("question-text");
const yesButton = document.getElementById("question-yes");
const noButton = document.getElementById("question-no");

// Resolves to true when the user chose `yes` (the text of the button that does it).
export function ask(question, yes, no = "Cancel") {
  questionText.textContent = question;
  yesButton.textContent = yes;
  noButton.textContent = no;
  dialog.returnValue = "";
  return new Promise((resolve) => {
    dialog.addEventListener("close", () => resolve(dialog.returnValue === "yes"), { once: true });
    dialog.showModal();
    noButton.focus();
  });
}
