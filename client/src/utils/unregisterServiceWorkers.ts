/**
 * Removes every service worker registered for this origin, so that a worker left by an earlier
 * web deployment cannot serve stale files. A failure is only logged; start-up goes on.
 */
export async function unregisterServiceWorkers(): Promise<void> {
  if (!("serviceWorker" in navigator)) return;
  try {
    const registrations = await navigator.serviceWorker.getRegistrations();
    await Promise.all(registrations.map((registration) => registration.unregister()));
  } catch (error) {
    console.error("Service Worker unregistration failed:", error);
  }
}
