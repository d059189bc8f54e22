import { useLoad } from "../../hooks/useLoad";
import { premiumMediaAddress } from "../services/premiumMedia";

async function grantedOrNothing(url: string): Promise<string> {
  try {
    return await premiumMediaAddress(url);
  } catch (failure) {
    console.error("❌ Inner Circle media address failed:", failure);
    return "";
  }
}

/** The address to show Inner Circle media from; empty until granted, and when refused. */
export function useGrantedAddress(url: string): string {
  const [address] = useLoad(url === "" ? null : url, () => grantedOrNothing(url));
  return address ?? "";
}
