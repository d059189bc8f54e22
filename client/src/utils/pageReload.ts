/** Loads the client again at its root route, replacing the current history entry. */
export function reloadAtRoot(): void {
  window.location.replace(window.location.pathname + window.location.search);
}

export function reloadPage(): void {
  window.location.reload();
}
