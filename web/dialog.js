// A question the page asks before it does something that cannot be undone: a dialog with
// the question, a button that does it and one that does not. Esc or the second button
// answers no; the keys go back to the screen when it closes. Each question gets a dialog of
// its own, so that the closing of one never answers the next.
let asked = null;

// Resolves to true when the user chose `yes` (the text of the button that does it).
export function ask(question, yes, no = "Cancel") {
  if (asked) asked.close();
  const dialog = document.createElement("dialog");
  dialog.id = "question";
  const form = document.createElement("form");
  form.method = "dialog";
  const text = document.createElement("p");
  text.id = "question-text";
  text.textContent = question;
  const button = (value, label) => Object.assign(document.createElement("button"), { value, id: `question-${value}`, textContent: label });
  const noButton = button("no", no);
  form.append(text, noButton, button("yes", yes));
  dialog.append(form);
  document.body.append(dialog);
  asked = dialog;
  return new Promise((resolve) => {
    dialog.addEventListener("close", () => {
      if (asked === dialog) asked = null;
      dialog.remove();
      resolve(dialog.returnValue === "yes");
    }, { once: true });
    dialog.showModal();
    noButton.focus();
  });
}
