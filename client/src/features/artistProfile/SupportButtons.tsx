import { getSupportLevel } from "../../services/payments";
import {
  runFanAction,
  runPremiumAction,
  type SupportActionInput,
} from "../payments/supportActions";

/** The support buttons for the viewer's support level. */
export function SupportButtons({ action }: { action: SupportActionInput }) {
  // The actions open their checkout window first, so they run straight from the click.
  const fan = () => void runFanAction(action);
  const premium = () => void runPremiumAction(action);
  switch (getSupportLevel(action.support.isFan, action.support.isPremiumFan)) {
    case "none":
      return (
        <button type="button" className="artist-support" onClick={fan}>
          Become a Fan for 1€
        </button>
      );
    case "fan":
      return (
        <>
          <button type="button" className="artist-support artist-support-premium" onClick={premium}>
            Upgrade to Premium
          </button>
          <button type="button" className="artist-support" onClick={fan}>
            Cancel Membership
          </button>
        </>
      );
    case "premium":
      return (
        <button type="button" className="artist-support artist-support-manage" onClick={premium}>
          Manage Membership
        </button>
      );
  }
}
