// The palette and the shared pieces first: each screen's own sheet, imported by its module, comes
// after them and may build on them.
import "./styles/app.css";
import { createRoot } from "react-dom/client";
import { AppRoot } from "./app/AppRoot";

createRoot(document.getElementById("root")!).render(<AppRoot />);
