import { useLocation } from "react-router-dom";

/** Shows the router's current path, for tests that check where a view navigated to. */
export function RouteShown() {
  return <p data-testid="route">{useLocation().pathname}</p>;
}
