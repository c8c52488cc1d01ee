// @vitest-environment jsdom
import { describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { SignInScreen } from "./SignInScreen";
import { normaliseUser } from "./normaliseUser";
import { dialCodeFor } from "./dialCountries";
import { fakeService, heldAnswer, type FakeAnswer, type ServiceRoute } from "../test/fakeService";

const Unreachable = "Could not reach ZOLT Quarn. Check your connection and retry.";

function renderScreen(routes: Record<string, ServiceRoute>, onSignedIn = vi.fn(async () => undefined)) {
  const service = fakeService(routes);
  render(<SignInScreen onSignedIn={onSignedIn} />);
  return { service, onSignedIn };
}

function submit() {
  fireEvent.submit(document.querySelector("form")!);
}

function fillPassword() {
  fireEvent.change(screen.getByLabelText("Email or username"), { target: { value: " amina " } });
  fireEvent.change(screen.getByLabelText("Password"), { target: { value: "pw " } });
}

function chooseWhatsApp() {
  fireEvent.click(screen.getByRole("tab", { name: "WhatsApp" }));
}

describe("password sign-in", () => {
  it("hands a successful answer to the frame, sending the fields as typed", async () => {
    const answer = { ok: true, user: { id: "u-1", email: "a@example.com" } };
    const { service, onSignedIn } = renderScreen({ "POST /api/auth/login": () => ({ status: 200, body: answer }) });
    fillPassword();
    submit();
    await waitFor(() => expect(onSignedIn).toHaveBeenCalledWith(answer));
    expect(service.requests("POST", "/api/auth/login")[0].args).toMatchObject({
      body: { identifier: " amina ", password: "pw " },
      headers: null,
      timeoutMs: null,
    });
  });

  it.each<[string, ServiceRoute, string]>([
    ["the service's sentence", () => ({ status: 401, body: { error: "Wrong password." } }), "Wrong password."],
    [
      "the fallback for a refusal without one",
      () => ({ status: 200, body: { ok: false } }),
      "That sign-in did not work. Check the email or username and password.",
    ],
    ["the relay's sentence", () => Promise.reject("The service did not answer in time."), "The service did not answer in time."],
    ["the fallback for a blank rejection", () => Promise.reject(" "), Unreachable],
  ])("shows %s and keeps the typed text", async (_name, route, sentence) => {
    const { onSignedIn } = renderScreen({ "POST /api/auth/login": route });
    fillPassword();
    submit();
    expect(await screen.findByText(sentence)).toHaveClass("banner", "error");
    expect(onSignedIn).not.toHaveBeenCalled();
    expect(screen.getByLabelText("Email or username")).toHaveValue(" amina ");
    expect(screen.getByRole("button", { name: "Enter the desk" })).toBeEnabled();
  });

  it("shows a failure of the frame's account load through the same sentence rules", async () => {
    renderScreen(
      { "POST /api/auth/login": () => ({ status: 200, body: { ok: true } }) },
      vi.fn(async () => Promise.reject(new Error(""))),
    );
    fillPassword();
    submit();
    expect(await screen.findByText(Unreachable)).toBeInTheDocument();
  });

  it("sends one request for a double submit and shows the busy label meanwhile", async () => {
    const held = heldAnswer<FakeAnswer>();
    const { service } = renderScreen({ "POST /api/auth/login": () => held.promise });
    fillPassword();
    submit();
    submit();
    expect(screen.getByRole("button", { name: "Signing in…" })).toBeDisabled();
    await act(async () => held.resolve({ status: 401, body: {} }));
    expect(service.requests("POST", "/api/auth/login")).toHaveLength(1);
    expect(screen.getByRole("button", { name: "Enter the desk" })).toBeEnabled();
  });
});

describe("WhatsApp sign-in", () => {
  it("moves from the number to the code and signs in with it", async () => {
    const send = heldAnswer<FakeAnswer>();
    const verified = { ok: true, user: { id: "u-1", email: "a@example.com" } };
    const { service, onSignedIn } = renderScreen({
      "POST /api/auth/whatsapp/send": () => send.promise,
      "POST /api/auth/whatsapp/verify": () => ({ status: 200, body: verified }),
    });
    chooseWhatsApp();
    fireEvent.change(screen.getByLabelText("Country code"), { target: { value: "CA" } });
    fireEvent.change(screen.getByRole("textbox", { name: "WhatsApp number" }), { target: { value: "416 555 0100" } });
    expect(screen.getByRole("button", { name: "Send WhatsApp code" })).toBeEnabled();
    expect(screen.queryByLabelText("Code")).toBeNull();
    submit();

    expect(screen.getByText("Sending the WhatsApp code…")).toHaveAttribute("role", "status");
    expect(screen.getByRole("button", { name: "Sending…" })).toBeDisabled();
    expect(screen.getByLabelText("Country code")).toBeDisabled();
    await act(async () => send.resolve({ status: 200, body: { ok: true, message: "Code sent." } }));

    expect(screen.getByText("Code sent.")).toHaveClass("banner", "ok");
    expect(screen.getByText("Waiting for the code. Enter the digits from WhatsApp.")).toBeInTheDocument();
    expect(screen.getByLabelText("Country code")).toBeEnabled();
    const code = screen.getByLabelText("Code");
    fireEvent.change(code, { target: { value: "12 34-56 789" } });
    expect(code).toHaveValue("123456");
    fireEvent.click(screen.getByRole("button", { name: "Enter the desk" }));

    await waitFor(() => expect(onSignedIn).toHaveBeenCalledWith(verified));
    expect(service.requests("POST", "/api/auth/whatsapp/send")[0].args.body).toEqual({
      purpose: "login",
      countryCode: "1",
      nationalNumber: "416 555 0100",
    });
    expect(service.requests("POST", "/api/auth/whatsapp/verify")[0].args.body).toEqual({
      purpose: "login",
      code: "123456",
      countryCode: "1",
      nationalNumber: "416 555 0100",
    });
  });

  it("shows the default notice, and returns to the code after a refused code", async () => {
    const verify = heldAnswer<FakeAnswer>();
    renderScreen({
      "POST /api/auth/whatsapp/send": () => ({ status: 200, body: { ok: true, message: "  " } }),
      "POST /api/auth/whatsapp/verify": () => verify.promise,
    });
    chooseWhatsApp();
    submit();
    expect(await screen.findByText("If this number is on a verified account, we sent a WhatsApp code.")).toBeInTheDocument();
    fireEvent.change(screen.getByLabelText("Code"), { target: { value: "999999" } });
    submit();

    expect(screen.getByText("Checking the code…")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Checking…" })).toBeDisabled();
    expect(screen.getByRole("button", { name: "Send a new code" })).toBeDisabled();
    expect(screen.getByLabelText("Code")).toBeDisabled();
    await act(async () => verify.resolve({ status: 400, body: {} }));

    expect(screen.getByText("That code was not accepted.")).toHaveClass("error");
    expect(screen.getByLabelText("Code")).toHaveValue("999999");
    expect(screen.getByRole("button", { name: "Enter the desk" })).toBeEnabled();
  });

  it.each<[string, string, boolean]>([
    ["an empty code field goes back to the number form", "", false],
    ["digits in the code field keep the code form", "12", true],
  ])("a failed new code: %s", async (_name, typed, staysOnCode) => {
    let sends = 0;
    renderScreen({
      "POST /api/auth/whatsapp/send": () =>
        ++sends === 1 ? { status: 200, body: { ok: true } } : { status: 429, body: { error: "Wait a minute." } },
    });
    chooseWhatsApp();
    submit();
    const code = await screen.findByLabelText("Code");
    fireEvent.change(code, { target: { value: typed } });
    fireEvent.click(screen.getByRole("button", { name: "Send a new code" }));

    expect(await screen.findByText("Wait a minute.")).toBeInTheDocument();
    expect(screen.queryByLabelText("Code") !== null).toBe(staysOnCode);
    expect(screen.getByRole("button", { name: staysOnCode ? "Enter the desk" : "Send WhatsApp code" })).toBeEnabled();
  });

  it("keeps the phase and fields across a method switch and clears only the error", async () => {
    renderScreen({
      "POST /api/auth/whatsapp/send": () => ({ status: 200, body: { ok: true } }),
      "POST /api/auth/whatsapp/verify": () => ({ status: 400, body: { error: "Expired." } }),
    });
    chooseWhatsApp();
    fireEvent.change(screen.getByRole("textbox", { name: "WhatsApp number" }), { target: { value: "3001234567" } });
    submit();
    fireEvent.change(await screen.findByLabelText("Code"), { target: { value: "111111" } });
    submit();
    await screen.findByText("Expired.");

    fireEvent.click(screen.getByRole("tab", { name: "Password" }));
    expect(screen.getByRole("tab", { name: "Password" })).toHaveAttribute("aria-selected", "true");
    expect(screen.queryByText("Expired.")).toBeNull();
    chooseWhatsApp();
    expect(screen.getByLabelText("Code")).toHaveValue("111111");
    expect(screen.getByRole("textbox", { name: "WhatsApp number" })).toHaveValue("3001234567");
    expect(screen.queryByText("Expired.")).toBeNull();
  });

  it("lets the code be tried again when the account did not load after an accepted code", async () => {
    renderScreen(
      {
        "POST /api/auth/whatsapp/send": () => ({ status: 200, body: { ok: true } }),
        "POST /api/auth/whatsapp/verify": () => ({ status: 200, body: { ok: true } }),
      },
      vi.fn(async () => undefined),
    );
    chooseWhatsApp();
    submit();
    fireEvent.change(await screen.findByLabelText("Code"), { target: { value: "123456" } });
    submit();
    expect(await screen.findByRole("button", { name: "Enter the desk" })).toBeEnabled();
  });
});

describe("sign-in records", () => {
  it.each<[string, unknown, unknown]>([
    ["not an object", "user", undefined],
    ["no id", { email: "a@example.com" }, undefined],
    ["blank e-mail", { id: "u", email: " " }, undefined],
    [
      "defaults for missing fields",
      { id: " u ", email: "a@example.com", credits: "5", accountVerified: "true", whatsappMasked: 3 },
      {
        id: " u ",
        email: "a@example.com",
        username: "",
        name: "",
        plan: "",
        status: "",
        role: "user",
        credits: 0,
        emailVerified: false,
        accountVerified: false,
        whatsappVerified: false,
        whatsappMasked: undefined,
      },
    ],
  ])("normaliseUser: %s", (_name, value, expected) => {
    expect(normaliseUser(value)).toEqual(expected);
  });

  it.each([
    ["CA", "1"],
    ["US", "1"],
    ["NG", "234"],
    ["XX", "92"],
  ])("dial code of %s is %s", (iso, dial) => {
    expect(dialCodeFor(iso)).toBe(dial);
  });
});

describe("where the keyboard is led on sign-in", () => {
  it("starts in the first field, so that typing right away signs in", () => {
    renderScreen({});
    expect(document.activeElement).toBe(screen.getByRole("textbox", { name: "Email or username" }));
  });

  it("moves to the code field once a WhatsApp code is sent", async () => {
    renderScreen({ "POST /api/auth/whatsapp/send": () => ({ status: 200, body: { ok: true, message: "Code sent." } }) });
    chooseWhatsApp();
    const number = screen.getByRole("textbox", { name: "WhatsApp number" });
    fireEvent.change(number, { target: { value: "300 123 4567" } });
    number.focus();
    await act(async () => submit());
    expect(document.activeElement).toBe(screen.getByRole("textbox", { name: "Code" }));
  });
});
